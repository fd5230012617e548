// The dialog controls on Qt widgets. The window core holds their values;
// these show them and report what the user does.
#include "platform/qt/qt_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextDocument>
#include <climits>

#include "platform/window/controls.h"
#include "platform/qt/qt_toolkit.h"

namespace vx::platform {

QImage OpaqueImage(const Surface& pixels) {
  QImage image(pixels.Width(), pixels.Height(), QImage::Format_RGB32);
  for (int y = 0; y < pixels.Height(); ++y) {
    const uint32_t* from = pixels.Bits() + static_cast<size_t>(y) * pixels.Width();
    auto* to = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int x = 0; x < pixels.Width(); ++x) to[x] = 0xFF000000u | from[x];
  }
  return image;
}

namespace {

// The dialogs were laid out in MS Sans Serif at 8.25 points. Where that font
// is missing, one of Arial's widths stands in, so the captions still fit.
QFont DialogFont(bool bold) {
  QFont font;
  font.setFamilies({"MS Sans Serif", "Arial", "Liberation Sans", "Nimbus Sans", "Helvetica"});
  font.setPointSizeF(8.25);
  font.setBold(bold);
  return font;
}

QString ToQt(const std::string& text) { return QString::fromStdString(text); }

// An etched rectangle with the caption set into its top edge, left-aligned.
class FrameWidget : public QWidget {
 public:
  using QWidget::QWidget;
  QString caption;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int line = metrics.height() / 2;
    const QRect box = rect().adjusted(0, line, -2, -2);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(box);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(box.translated(1, 1));
    if (caption.isEmpty()) return;
    const QRect title(6, 0, metrics.horizontalAdvance(caption) + 4, metrics.height());
    painter.fillRect(title, palette().color(QPalette::Window));
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(title, Qt::AlignCenter | Qt::TextSingleLine, caption);
  }
};

// The substitute font runs a little wider than the one the dialogs were laid
// out with; a caption that would be cut off is set a little narrower instead.
void FitCaption(QAbstractButton* button) {
  QFont font = button->font();
  for (int stretch = 100; stretch >= 80 && button->sizeHint().width() > button->width();
       stretch -= 2) {
    font.setStretch(stretch);
    button->setFont(font);
  }
}

// A selected option button stays selected when clicked again; only choosing
// another one in its container clears it.
class OptionWidget : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;

 protected:
  void nextCheckState() override { setChecked(true); }
};

class PictureWidget : public QFrame {
 public:
  explicit PictureWidget(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
  }
  QImage image;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QRect inside = contentsRect();
    painter.fillRect(inside, Qt::black);
    if (!image.isNull()) {
      painter.setClipRect(inside);
      painter.drawImage(inside.topLeft(), image);
      painter.setClipping(false);
    }
    drawFrame(&painter);
  }
};

// Enter that no control took reaches the window; the default button takes it
// there, ahead of the window's own key handlers.
class DefaultButtonFilter : public QObject {
 public:
  explicit DefaultButtonFilter(QPushButton* button) : QObject(button), button_(button) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    if (button_->isEnabled() && button_->isVisible()) button_->click();
    return true;
  }

 private:
  QPushButton* button_;
};

class QtControl : public ControlPeer {
 public:
  QtControl(ControlKind kind, QWidget* parent, const Rect& rect, const std::string& caption,
            Alignment alignment, ControlEvents& events)
      : kind_(kind), events_(events) {
    QWidget* widget = Make(parent, caption, alignment);
    widget_ = widget;
    widget->setFont(DialogFont(kind == ControlKind::kFrame));
    widget->setGeometry(rect.x, rect.y, rect.width, rect.height);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      if (kind != ControlKind::kButton) FitCaption(button);
    }
    // A window already on screen shows what is added to it at once.
    if (parent->isVisible()) widget->show();
  }

  ~QtControl() override {
    // The window deletes what is left of its widgets when it goes itself.
    delete widget_.data();
  }

  QWidget* widget() const { return widget_; }

  void SetEnabled(bool enabled) override { widget_->setEnabled(enabled); }
  void SetVisible(bool visible) override { widget_->setVisible(visible); }
  void SetTooltip(const std::string& text) override {
    QString tip = ToQt(text);
    // Tool tips take anything that looks like markup for rich text; this one
    // must show exactly as written.
    if (Qt::mightBeRichText(tip)) tip = "<p style='white-space:pre'>" + tip.toHtmlEscaped() + "</p>";
    widget_->setToolTip(tip);
  }
  void SetFocus() override { widget_->setFocus(Qt::OtherFocusReason); }
  bool HasFocus() const override { return widget_->window()->focusWidget() == widget_.data(); }
  Rect Geometry() const override {
    const QRect g = widget_->geometry();
    return {g.x(), g.y(), g.width(), g.height()};
  }

  void SetCaption(const std::string& caption) override {
    if (auto* label = qobject_cast<QLabel*>(widget_)) label->setText(ToQt(caption));
    if (auto* button = qobject_cast<QAbstractButton*>(widget_)) button->setText(ToQt(caption));
    if (kind_ == ControlKind::kFrame) {
      static_cast<FrameWidget*>(widget_.data())->caption = ToQt(caption);
      widget_->update();
    }
  }

  void SetChecked(bool checked) override {
    auto* button = qobject_cast<QAbstractButton*>(widget_);
    if (button == nullptr || button->isChecked() == checked) return;
    QSignalBlocker quiet(button);
    // The toolkit refuses to clear the selected button of a group by itself.
    button->setAutoExclusive(checked && kind_ == ControlKind::kOption);
    button->setChecked(checked);
    button->setAutoExclusive(kind_ == ControlKind::kOption);
  }

  void AddItem(const std::string& text) override {
    auto* combo = static_cast<QComboBox*>(widget_.data());
    const int chosen = combo->currentIndex();
    QSignalBlocker quiet(combo);
    combo->addItem(ToQt(text));
    // The toolkit chooses the first entry added to an empty list by itself.
    combo->setCurrentIndex(chosen);
  }

  void SetListIndex(int index) override {
    QSignalBlocker quiet(widget_);
    static_cast<QComboBox*>(widget_.data())->setCurrentIndex(index);
  }

  void SetRange(int min, int max) override {
    QSignalBlocker quiet(widget_);
    static_cast<QScrollBar*>(widget_.data())->setRange(min, max);
  }

  void SetPosition(int value) override {
    QSignalBlocker quiet(widget_);
    static_cast<QScrollBar*>(widget_.data())->setValue(value);
  }

  void SetSteps(int small, int large) override {
    auto* bar = static_cast<QScrollBar*>(widget_.data());
    bar->setSingleStep(small);
    bar->setPageStep(large);
  }

  void SetPicture(const Picture& picture, bool autoSize) override {
    auto* box = static_cast<PictureWidget*>(widget_.data());
    const Surface* pixels = picture.Pixels();
    box->image = pixels == nullptr ? QImage() : OpaqueImage(*pixels);
    // An empty picture leaves the box at its size, all black.
    if (autoSize && pixels != nullptr) {
      const int border = 2 * box->frameWidth();
      box->resize(pixels->Width() + border, pixels->Height() + border);
    }
    box->update();
  }

  void SetDefault(bool on) override {
    auto* button = static_cast<QPushButton*>(widget_.data());
    button->setDefault(on);
    if (on) {
      defaultFilter_ = new DefaultButtonFilter(button);
      button->window()->installEventFilter(defaultFilter_);
    } else {
      delete defaultFilter_.data();
    }
  }

  void SetText(const std::string& text) override {
    static_cast<QLineEdit*>(widget_.data())->setText(ToQt(text));
  }

  std::string Text() const override {
    return static_cast<QLineEdit*>(widget_.data())->text().toStdString();
  }

 private:
  QWidget* Make(QWidget* parent, const std::string& caption, Alignment alignment) {
    switch (kind_) {
      case ControlKind::kFrame: {
        auto* frame = new FrameWidget(parent);
        frame->caption = ToQt(caption);
        return frame;
      }
      case ControlKind::kOption: {
        auto* option = new OptionWidget(ToQt(caption), parent);
        QObject::connect(option, &QAbstractButton::toggled, [this](bool on) {
          if (on) events_.UserChanged(1);
        });
        return option;
      }
      case ControlKind::kCheck: {
        auto* box = new QCheckBox(ToQt(caption), parent);
        QObject::connect(box, &QAbstractButton::toggled,
                         [this](bool on) { events_.UserChanged(on ? 1 : 0); });
        return box;
      }
      case ControlKind::kCombo: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        QObject::connect(combo, &QComboBox::currentIndexChanged,
                         [this](int index) { events_.UserChanged(index); });
        return combo;
      }
      case ControlKind::kScroll: {
        auto* bar = new QScrollBar(Qt::Horizontal, parent);
        // Right is towards the maximum, for the arrow keys as for the buttons.
        bar->setInvertedControls(false);
        bar->setInvertedAppearance(false);
        bar->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(bar, &QAbstractSlider::valueChanged,
                         [this](int value) { events_.UserChanged(value); });
        return bar;
      }
      case ControlKind::kLabel: {
        auto* label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        const Qt::Alignment horizontal = alignment == Alignment::kCenter  ? Qt::AlignHCenter
                                         : alignment == Alignment::kRight ? Qt::AlignRight
                                                                          : Qt::AlignLeft;
        label->setAlignment(horizontal | Qt::AlignTop);
        label->setText(ToQt(caption));
        return label;
      }
      case ControlKind::kPicture:
        return new PictureWidget(parent);
      case ControlKind::kButton: {
        auto* button = new QPushButton(ToQt(caption), parent);
        // Enter on a focused button clicks it, wherever it is.
        button->setAutoDefault(true);
        QObject::connect(button, &QAbstractButton::clicked, [this] { events_.UserChanged(0); });
        return button;
      }
      case ControlKind::kText: {
        auto* text = new QLineEdit(parent);
        text->setMaxLength(INT_MAX);
        return text;
      }
    }
    return new QWidget(parent);
  }

  ControlKind kind_;
  ControlEvents& events_;
  QPointer<QWidget> widget_;
  QPointer<DefaultButtonFilter> defaultFilter_;
};

}  // namespace

std::unique_ptr<ControlPeer> MakeQtControl(ControlKind kind, QWidget* parent, const Rect& rect,
                                           const std::string& caption, Alignment alignment,
                                           ControlEvents& events) {
  return std::make_unique<QtControl>(kind, parent, rect, caption, alignment, events);
}

QWidget* WidgetOf(ControlPeer& control) {
  auto* qt = dynamic_cast<QtControl*>(&control);
  return qt != nullptr ? qt->widget() : nullptr;
}

}  // namespace vx::platform
