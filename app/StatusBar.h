#pragma once

#include <QFrame>
#include <QString>

#include <array>

class QFontMetrics;
class QLabel;

namespace tavrisk::app {

// The status bar at the foot of the main window: 19 pixels high (taller only
// when the desktop's font needs it), seven sunken panels addressed by their
// 0-based index and a size grip, in the desktop's font. Panels 0 to 5 have
// their design widths, and grow when a text needs more so that a number or a
// label always shows whole; panel 6 takes the rest of the bar and follows its
// right end.
class StatusBar : public QFrame {
    Q_OBJECT

public:
    static constexpr int kPanelCount = 7;
    static constexpr int kHeight = 19;
    // Design widths of panels 0 to 5; panel 6 stretches.
    static constexpr std::array<int, kPanelCount - 1> kFixedWidths = {39, 50, 39, 50, 39, 50};

    explicit StatusBar(QWidget* parent = nullptr);

    // An index outside 0..6 is ignored (or reads as empty).
    void SetPanelText(int index, const QString& text);
    [[nodiscard]] QString PanelText(int index) const;
    // The widget of a panel (for its geometry).
    [[nodiscard]] QLabel* Panel(int index) const;

private:
    std::array<QLabel*, kPanelCount> panels_{};
};

// How far a text drawn at x = 0 reaches to the right, in pixels: its last
// pixel of ink plus one (0 for an empty text).
int InkWidth(const QFontMetrics& metrics, const QString& text);

}  // namespace tavrisk::app
