/*
 * Builds the fixed-size about dialog. A bevelled panel fills the client area and holds two SVG
 * pictures drawn at the dialog's pixel ratio, the product name and version in blue, three link
 * labels and an OK button that accepts the dialog. The dialog stays on top and swallows a plain
 * Esc. Each time it is shown, it centres itself on a screen, but only where the platform lets the
 * program place its windows.
 */
#include "app/about/AboutBox.h"

#include "app/Fonts.h"
#include "app/WindowFrame.h"

#include "app/about/HyperLink.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSvgRenderer>
#include <qdrawutil.h>

// The pictures are compiled into the app library; a static library has to
// register them itself before the first use.
static void RegisterPictures() {
    Q_INIT_RESOURCE(resources);
}

namespace tavrisk::app {
namespace {

constexpr int kClientWidth = 278;
constexpr int kClientHeight = 193;

// A panel edged by a lowered outer and a raised inner bevel, one pixel each.
class BevelPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        // The raised inner bevel is inset by one pixel, so it sits just inside the lowered outer
        // one instead of overdrawing it.
        qDrawShadePanel(&painter, rect(), palette(), true, 1);
        qDrawShadePanel(&painter, rect().adjusted(1, 1, -1, -1), palette(), false, 1);
    }
};

QPixmap Picture(const QString& resource, QSize size, qreal pixelRatio) {
    // The pixmap holds size times ratio device pixels but is laid out at size logical pixels. For
    // example, 66x46 at ratio 2 gives 132x92 pixels, and the painter scales the logical target
    // rectangle to match.
    QPixmap pixmap(size * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    // Starting from transparent lets any area the SVG leaves undrawn show the panel behind it.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(resource);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

void SetTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

}  // namespace

TForm2::TForm2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint) {
    RegisterPictures();
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("关于本软件"));
    setFont(SongTi(12));
    setFixedSize(kClientWidth, kClientHeight);
    // The ratio is read once here and used for both pictures.
    const qreal ratio = devicePixelRatioF();

    Panel1 = new BevelPanel(this);
    Panel1->setGeometry(0, 0, kClientWidth, kClientHeight);

    ProgramIcon = new QLabel(Panel1);
    // The label paints no background of its own, so the logo's transparent parts show the bevelled
    // panel.
    ProgramIcon->setAttribute(Qt::WA_TranslucentBackground);
    ProgramIcon->setPixmap(Picture(QStringLiteral(":/about/logo.svg"), QSize(66, 46), ratio));
    ProgramIcon->setGeometry(20, 8, 66, 46);

    ProductName = new QLabel(QStringLiteral("Tavrisk"), Panel1);
    QFont bold = SongTi(12);
    bold.setBold(true);
    ProductName->setFont(bold);
    SetTextColour(ProductName, Qt::blue);
    ProductName->move(112, 16);
    // The size is fitted after the bold font is set, so the label is as wide as the text in that
    // font.
    ProductName->adjustSize();

    Version = new QLabel(QStringLiteral("Ver 2.9"), Panel1);
    QFont arial;
    arial.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    arial.setPixelSize(13);
    Version->setFont(arial);
    SetTextColour(Version, Qt::blue);
    Version->move(216, 14);
    // As with the name, the version label is sized after its font is set.
    Version->adjustSize();

    Image1 = new QLabel(Panel1);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(Picture(QStringLiteral(":/about/credit.svg"), QSize(188, 18), ratio));
    Image1->setGeometry(20, 64, 188, 18);

    cwHyperLink1 = new HyperLink(QStringLiteral("http://www.tavrisk.example/"),
                                 QUrl(QStringLiteral("http://www.tavrisk.example/")), Panel1);
    cwHyperLink1->move(16, 88);
    cwHyperLink3 = new HyperLink(QStringLiteral("http://soft.tavrisk.example/"),
                                 QUrl(QStringLiteral("http://soft.tavrisk.example/")), Panel1);
    cwHyperLink3->move(16, 108);
    cwHyperLink2 = new HyperLink(QStringLiteral("QQ:800100200  手机:13900000000"),
                                 QUrl(QStringLiteral("mailto:support@tavrisk.example")), Panel1);
    cwHyperLink2->move(16, 130);

    OKButton = new QPushButton(QStringLiteral("确 定"), Panel1);
    OKButton->setFont(SongTi(12));
    OKButton->setGeometry(199, 152, 50, 25);
    // As the default button, OK is what Enter presses through QDialog, and it accepts the dialog.
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &TForm2::OKButtonClick);
}

void TForm2::OKButtonClick() {
    accept();
}

void TForm2::keyPressEvent(QKeyEvent* event) {
    // Esc is not a way out of this box: only Enter, the button and the close box are.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Accepting the event and returning keeps it from QDialog, which would otherwise reject
        // the dialog on Esc.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm2::showEvent(QShowEvent* event) {
    // Centred on the screen, wherever the main window is (it may be hidden),
    // where the program places its windows; on Wayland the compositor does.
    const QScreen* screen = PlacesOwnWindows() ? QGuiApplication::primaryScreen() : nullptr;
    // The parent's screen is preferred whenever the parent has one; otherwise the primary screen
    // is used.
    if (screen != nullptr && parentWidget() != nullptr && parentWidget()->screen() != nullptr) {
        screen = parentWidget()->screen();
    }
    if (screen != nullptr) {
        // The frame geometry includes the title bar, and move() places a top-level window by its
        // frame, so it is the whole frame that ends up centred.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // Because the centring runs in showEvent, it is redone every time the dialog is shown, not
    // only the first time.
    QDialog::showEvent(event);
}

}  // namespace tavrisk::app
