#include "app/StatusBar.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QSizeGrip>

#include <algorithm>

namespace tavrisk::app {
namespace {

constexpr int kPanelFrame = 1;  // the sunken frame around a panel's text
constexpr int kIndent = 2;      // between the frame and the text
constexpr int kTopMargin = 1;   // above the panels

}  // namespace

int InkWidth(const QFontMetrics& metrics, const QString& text) {
    // What the text covers from where it is drawn: a full-width colon ends
    // well before its advance, and a label whose ink fits shows whole.
    return text.isEmpty() ? 0 : std::max(0, metrics.tightBoundingRect(text).right() + 1);
}

StatusBar::StatusBar(QWidget* parent) : QFrame(parent) {
    // The bar keeps the system's own font, not the window's: every property
    // of the desktop's font is marked as set here, so none is inherited.
    QFont own = QApplication::font();
    own.setResolveMask(QFont::AllPropertiesResolved);
    setFont(own);
    // The design's height, or more where the desktop's font is taller.
    setFixedHeight(std::max(kHeight, QFontMetrics(own).height() + 2 * kPanelFrame + kTopMargin));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, kTopMargin, 0, 0);
    layout->setSpacing(2);
    for (int i = 0; i < kPanelCount; ++i) {
        auto* panel = new QLabel(this);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setLineWidth(kPanelFrame);
        panel->setTextFormat(Qt::PlainText);
        panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        panel->setIndent(kIndent);
        if (i < kPanelCount - 1) {
            panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            panel->setFixedWidth(kFixedWidths[static_cast<std::size_t>(i)]);
            layout->addWidget(panel);
        } else {
            // A long message is cut at the bar's end rather than widening the window.
            panel->setMinimumWidth(0);
            panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            layout->addWidget(panel, 1);
        }
        panels_[static_cast<std::size_t>(i)] = panel;
    }
    auto* grip = new QSizeGrip(this);
    layout->addWidget(grip, 0, Qt::AlignBottom | Qt::AlignRight);
}

QLabel* StatusBar::Panel(int index) const {
    if (index < 0 || index >= kPanelCount) {
        return nullptr;
    }
    return panels_[static_cast<std::size_t>(index)];
}

void StatusBar::SetPanelText(int index, const QString& text) {
    QLabel* panel = Panel(index);
    if (panel == nullptr) {
        return;
    }
    panel->setText(text);
    if (index < kPanelCount - 1) {
        // A fixed panel keeps its design width unless its text needs more (a
        // large number, a large desktop font): then it grows, so a number is
        // never shown cut.
        const int needed = InkWidth(panel->fontMetrics(), text) + kIndent + 2 * kPanelFrame;
        panel->setFixedWidth(std::max(kFixedWidths[static_cast<std::size_t>(index)], needed));
    }
}

QString StatusBar::PanelText(int index) const {
    const QLabel* panel = Panel(index);
    return panel ? panel->text() : QString();
}

}  // namespace tavrisk::app
