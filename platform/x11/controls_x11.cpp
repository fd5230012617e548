// The dialog controls on Qt widgets.
#include "platform/x11/controls_x11.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextDocument>
#include <climits>

#include "platform/controls.h"
#include "platform/x11/forms_x11.h"

namespace vx::platform {

// Copies of a Picture share one of these through a shared pointer. Load fills the image before
// handing it over, and nothing here changes it afterwards.
struct PictureImpl {
  QImage image;
};

namespace {

// The dialogs were laid out in MS Sans Serif at 8.25 points. Where that font
// is missing, one of Arial's widths stands in, so the captions still fit.
QFont DialogFont(bool bold) {
  QFont font;
  font.setFamilies({"MS Sans Serif", "Arial", "Liberation Sans", "Nimbus Sans", "Helvetica"});
  font.setPointSizeF(8.25);
  // Set even when false: this marks the weight as chosen, so a control inside a frame does not
  // inherit the frame's bold font from its parent widget.
  font.setBold(bold);
  return font;
}

// Strings are UTF-8 on the program's side; toStdString on the way back gives UTF-8 again.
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
    // The top edge runs through the middle of the caption's height. The 2 taken off right and
    // bottom leave room for the extra pixel drawRect adds and for the light copy shifted by 1: in
    // a frame 300 wide the dark edge falls at x 298 and the light one at 299, the last column.
    const QRect box = rect().adjusted(0, line, -2, -2);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(box);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(box.translated(1, 1));
    if (caption.isEmpty()) return;
    // Starts 6 pixels in and is 4 wider than the text, so the centred caption has 2 pixels clear
    // on each side. Filling it with the window colour wipes out the piece of the edge behind the
    // caption.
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
  // Narrows the font in steps of 2 percent until the button's size hint fits its width. A caption
  // that fits at 94 is tried at 100, 98, 96 and 94, and stops there; one still too wide at 80
  // stays at 80. The text and the geometry must be set before this is called, as both sides of the
  // comparison depend on them.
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

// Shows a picture at its own size from the top-left corner inside a sunken border of 2 pixels;
// whatever the picture does not cover is black.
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
      // Without the clip a picture larger than the box would be painted over the border area.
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
  // Being a child of the button, the filter is deleted along with it, so button_ does not outlive
  // its target.
  explicit DefaultButtonFilter(QPushButton* button) : QObject(button), button_(button) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // The numeric pad's Enter carries KeypadModifier and still counts. Enter with Shift, Ctrl or
    // Alt is passed on.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    if (button_->isEnabled() && button_->isVisible()) button_->click();
    // The key is taken even when the button is disabled or hidden, so Enter goes no further in
    // that case either.
    return true;
  }

 private:
  QPushButton* button_;
};

// The cast is not checked. It holds because each control's constructor passes the Kind for which
// the Control constructor makes that widget; a change to that switch must be matched in the
// methods that name the type.
template <typename W>
W* As(const std::unique_ptr<ControlImpl>& impl) {
  return static_cast<W*>(impl->widget.data());
}

// Runs a reaction to the user's input, from inside the toolkit.
void UserReaction(X11Platform& x11, const std::function<void()>& reaction) {
  // Only reactions that start in a widget's signal go through RunHandler. The setters call the
  // reaction directly, so an exception it throws there reaches the code that made the change.
  if (reaction) x11.RunHandler(reaction);
}

}  // namespace

// --- Picture -----------------------------------------------------------------

Picture::Picture() = default;

// A path that is no plain file, or a file the reader cannot decode, gives an empty Picture rather
// than an error. The reader picks the format, so this is not limited to one kind of file.
Picture Picture::Load(const std::string& path) {
  Picture picture;
  const QString name = ToQt(path);
  // Only plain files: a pipe or a device could keep the reader waiting.
  if (!QFileInfo(name).isFile()) return picture;
  QImageReader reader(name);
  QImage image;
  if (!reader.read(&image)) return picture;
  auto impl = std::make_shared<PictureImpl>();
  // One fixed format, without alpha, whatever the file held; Pixel relies on it.
  impl->image = image.convertToFormat(QImage::Format_RGB32);
  picture.impl_ = std::move(impl);
  return picture;
}

bool Picture::Empty() const { return impl_ == nullptr; }
int Picture::Width() const { return impl_ ? impl_->image.width() : 0; }
int Picture::Height() const { return impl_ ? impl_->image.height() : 0; }

uint32_t Picture::Pixel(int x, int y) const {
  // No real pixel can equal this value: the mask below clears the top byte, so 0xFFFF0000 comes
  // back as 0xFF0000 and colours end at 0xFFFFFF.
  if (!impl_ || !impl_->image.valid(x, y)) return 0xFFFFFFFF;
  return impl_->image.pixel(x, y) & 0x00FFFFFF;
}

// --- Container and Control -------------------------------------------------------

Container::Container(Form& form) : form_(&form) {}
Container::Container(Frame& frame) : frame_(&frame) {}

// Builds the widget for the kind as a child of the frame or, without one, of the form's window, so
// the rectangle is relative to that parent. Font and geometry are set here, before the derived
// constructor's body runs, which is what lets FitCaption compare against the final width.
Control::Control(Container container, Rect rect, Kind kind)
    : impl_(std::make_unique<ControlImpl>()) {
  QWidget* parent = container.frame_ != nullptr ? container.frame_->impl_->widget.data()
                                                : FormImpl::Of(*container.form_)->widget;
  impl_->x11 = container.frame_ != nullptr ? container.frame_->impl_->x11
                                           : &FormImpl::Of(*container.form_)->x11;
  QWidget* widget = nullptr;
  switch (kind) {
    case Kind::kFrame:
      widget = new FrameWidget(parent);
      break;
    case Kind::kOption:
      widget = new OptionWidget(parent);
      break;
    case Kind::kCheck:
      widget = new QCheckBox(parent);
      break;
    case Kind::kCombo:
      widget = new QComboBox(parent);
      break;
    case Kind::kScroll:
      widget = new QScrollBar(Qt::Horizontal, parent);
      break;
    case Kind::kLabel:
      widget = new QLabel(parent);
      break;
    case Kind::kPicture:
      widget = new PictureWidget(parent);
      break;
    case Kind::kButton:
      widget = new QPushButton(parent);
      break;
    case Kind::kText:
      widget = new QLineEdit(parent);
      break;
  }
  impl_->widget = widget;
  widget->setFont(DialogFont(kind == Kind::kFrame));
  widget->setGeometry(rect.x, rect.y, rect.width, rect.height);
  // A window already on screen shows what is added to it at once.
  if (parent->isVisible()) widget->show();
}

Control::~Control() {
  // The window deletes what is left of its widgets when it goes itself.
  delete impl_->widget.data();
}

void Control::SetEnabled(bool enabled) { impl_->widget->setEnabled(enabled); }
// This attribute is set only by disabling the control itself. isEnabled() would also say false for
// a control whose frame or window is disabled.
bool Control::Enabled() const { return !impl_->widget->testAttribute(Qt::WA_ForceDisabled); }
void Control::SetVisible(bool visible) { impl_->widget->setVisible(visible); }
// Asked relative to the parent, so a control counts as visible while its window is hidden, unless
// it was hidden itself.
bool Control::Visible() const { return impl_->widget->isVisibleTo(impl_->widget->parentWidget()); }

void Control::SetTooltip(const std::string& text) {
  // Kept as given, because the widget may receive an escaped, marked-up form that Tooltip() must
  // not return.
  impl_->tooltip = text;
  QString tip = ToQt(text);
  // Tool tips take anything that looks like markup for rich text; this one
  // must show exactly as written.
  if (Qt::mightBeRichText(tip)) tip = "<p style='white-space:pre'>" + tip.toHtmlEscaped() + "</p>";
  impl_->widget->setToolTip(tip);
}

std::string Control::Tooltip() const { return impl_->tooltip; }
void Control::SetFocus() { impl_->widget->setFocus(Qt::OtherFocusReason); }
bool Control::HasFocus() const {
  // Compares with the window's own focus widget, so the answer holds even while another window is
  // active; QWidget::hasFocus() would then say false.
  return impl_->widget->window()->focusWidget() == impl_->widget.data();
}

Rect Control::Geometry() const {
  QRect g = impl_->widget->geometry();
  return {g.x(), g.y(), g.width(), g.height()};
}

// --- Frame ----------------------------------------------------------------------

Frame::Frame(Container container, const std::string& caption, Rect rect)
    : Control(container, rect, Kind::kFrame) {
  As<FrameWidget>(impl_)->caption = ToQt(caption);
}

std::string Frame::Caption() const { return As<FrameWidget>(impl_)->caption.toStdString(); }

// --- OptionButton -----------------------------------------------------------------

OptionButton::OptionButton(Container container, const std::string& caption, Rect rect)
    : Control(container, rect, Kind::kOption) {
  auto* button = As<QRadioButton>(impl_);
  button->setText(ToQt(caption));
  FitCaption(button);
  // toggled also fires when a button is cleared because another one was chosen; only becoming
  // selected counts as a click.
  QObject::connect(button, &QAbstractButton::toggled, [this](bool on) {
    if (on) UserReaction(*impl_->x11, click_);
  });
}

void OptionButton::SetValue(bool selected) {
  auto* button = As<QRadioButton>(impl_);
  if (button->isChecked() == selected) return;
  {
    // With the signal let through, the toggled handler would run the reaction once and the call
    // below a second time. The block ends with this scope, before the reaction runs.
    QSignalBlocker quiet(button);
    // The toolkit refuses to clear the selected button of a group by itself.
    button->setAutoExclusive(selected);
    button->setChecked(selected);
    button->setAutoExclusive(true);
  }
  if (selected && click_) click_();
}

bool OptionButton::Value() const { return As<QRadioButton>(impl_)->isChecked(); }
std::string OptionButton::Caption() const { return As<QRadioButton>(impl_)->text().toStdString(); }
void OptionButton::OnClick(std::function<void()> reaction) { click_ = std::move(reaction); }

// --- CheckBox -------------------------------------------------------------------

CheckBox::CheckBox(Container container, const std::string& caption, Rect rect)
    : Control(container, rect, Kind::kCheck) {
  auto* box = As<QCheckBox>(impl_);
  box->setText(ToQt(caption));
  FitCaption(box);
  // Unlike an option button, a box reacts to both ticking and clearing.
  QObject::connect(box, &QAbstractButton::toggled, [this](bool) { UserReaction(*impl_->x11, click_); });
}

void CheckBox::SetValue(bool ticked) {
  auto* box = As<QCheckBox>(impl_);
  if (box->isChecked() == ticked) return;
  {
    QSignalBlocker quiet(box);
    box->setChecked(ticked);
  }
  if (click_) click_();
}

bool CheckBox::Value() const { return As<QCheckBox>(impl_)->isChecked(); }
std::string CheckBox::Caption() const { return As<QCheckBox>(impl_)->text().toStdString(); }
void CheckBox::OnClick(std::function<void()> reaction) { click_ = std::move(reaction); }

// --- ComboBox -------------------------------------------------------------------

ComboBox::ComboBox(Container container, Rect rect) : Control(container, rect, Kind::kCombo) {
  auto* combo = As<QComboBox>(impl_);
  combo->setEditable(false);
  QObject::connect(combo, &QComboBox::currentIndexChanged, [this](int) { UserReaction(*impl_->x11, click_); });
}

void ComboBox::AddItem(const std::string& text) {
  auto* combo = As<QComboBox>(impl_);
  // -1 for a list without a choice. Taking it before the entry is added and restoring it
  // afterwards keeps the choice, and the blocked signals keep the brief change from running the
  // reaction.
  const int chosen = combo->currentIndex();
  QSignalBlocker quiet(combo);
  combo->addItem(ToQt(text));
  // The toolkit chooses the first entry added to an empty list by itself.
  combo->setCurrentIndex(chosen);
}

int ComboBox::ListCount() const { return As<QComboBox>(impl_)->count(); }

// An index outside the list gives an empty string, as itemText does; only SetListIndex throws.
std::string ComboBox::List(int index) const {
  return As<QComboBox>(impl_)->itemText(index).toStdString();
}

void ComboBox::SetListIndex(int index) {
  auto* combo = As<QComboBox>(impl_);
  // -1 is accepted and clears the choice; with 3 entries the valid range is -1 to 2. The check
  // comes before any change, so a refused index leaves the choice and runs no reaction.
  if (index < -1 || index >= combo->count()) {
    throw std::out_of_range("no list entry " + std::to_string(index));
  }
  if (combo->currentIndex() == index) return;
  {
    QSignalBlocker quiet(combo);
    combo->setCurrentIndex(index);
  }
  // Clearing the choice with -1 runs the reaction as well, so a handler must be ready for
  // ListIndex() to be -1.
  if (click_) click_();
}

int ComboBox::ListIndex() const { return As<QComboBox>(impl_)->currentIndex(); }

std::string ComboBox::Text() const {
  auto* combo = As<QComboBox>(impl_);
  return combo->currentIndex() < 0 ? std::string() : combo->currentText().toStdString();
}

void ComboBox::OnClick(std::function<void()> reaction) { click_ = std::move(reaction); }

// --- HScrollBar -------------------------------------------------------------------

HScrollBar::HScrollBar(Container container, Rect rect) : Control(container, rect, Kind::kScroll) {
  auto* bar = As<QScrollBar>(impl_);
  // The range and steps a bar has until the form sets its own.
  bar->setRange(0, 32767);
  bar->setSingleStep(1);
  bar->setPageStep(1);
  // Right is towards the maximum, for the arrow keys as for the buttons.
  bar->setInvertedControls(false);
  bar->setInvertedAppearance(false);
  // Scroll bars take no focus in Qt by default; without this neither Tab nor a click would give
  // the bar the arrow keys.
  bar->setFocusPolicy(Qt::StrongFocus);
  QObject::connect(bar, &QAbstractSlider::valueChanged, [this](int) { UserReaction(*impl_->x11, change_); });
}

void HScrollBar::SetRange(int min, int max) {
  // Qt pulls the value into the new range, and that happens without a reaction: a bar at 200 given
  // the range 0 to 140 moves to 140 silently. If max is below min, min becomes the only value.
  QSignalBlocker quiet(impl_->widget);
  As<QScrollBar>(impl_)->setRange(min, max);
}

int HScrollBar::Min() const { return As<QScrollBar>(impl_)->minimum(); }
int HScrollBar::Max() const { return As<QScrollBar>(impl_)->maximum(); }

void HScrollBar::SetValue(int value) {
  auto* bar = As<QScrollBar>(impl_);
  // Checked here because QScrollBar would clamp instead of refusing: 141 in a range up to 140
  // would quietly become 140.
  if (value < bar->minimum() || value > bar->maximum()) {
    throw std::out_of_range("scroll bar value " + std::to_string(value));
  }
  if (bar->value() == value) return;
  {
    QSignalBlocker quiet(bar);
    bar->setValue(value);
  }
  if (change_) change_();
}

int HScrollBar::Value() const { return As<QScrollBar>(impl_)->value(); }
void HScrollBar::SetSmallChange(int step) { As<QScrollBar>(impl_)->setSingleStep(step); }
void HScrollBar::SetLargeChange(int step) { As<QScrollBar>(impl_)->setPageStep(step); }
void HScrollBar::OnChange(std::function<void()> reaction) { change_ = std::move(reaction); }

// --- TextLabel --------------------------------------------------------------------

TextLabel::TextLabel(Container container, const std::string& caption, Rect rect,
                     Alignment alignment)
    : Control(container, rect, Kind::kLabel) {
  auto* label = As<QLabel>(impl_);
  // QLabel otherwise guesses whether a text is markup; a caption with tags in it must appear as
  // written.
  label->setTextFormat(Qt::PlainText);
  const Qt::Alignment horizontal = alignment == Alignment::kCenter  ? Qt::AlignHCenter
                                   : alignment == Alignment::kRight ? Qt::AlignRight
                                                                    : Qt::AlignLeft;
  label->setAlignment(horizontal | Qt::AlignTop);
  label->setText(ToQt(caption));
}

void TextLabel::SetCaption(const std::string& caption) {
  As<QLabel>(impl_)->setText(ToQt(caption));
}

std::string TextLabel::Caption() const { return As<QLabel>(impl_)->text().toStdString(); }

// --- PictureBox -------------------------------------------------------------------

PictureBox::PictureBox(Container container, Rect rect) : Control(container, rect, Kind::kPicture) {}

void PictureBox::SetAutoSize(bool on) {
  impl_->autoSize = on;
  // Applies the current picture again so that switching on resizes the box at once; switching off
  // leaves the size it has. The argument is the stored picture itself, and assigning it to itself
  // in SetPicture changes nothing.
  SetPicture(impl_->picture);
}

void PictureBox::SetPicture(const Picture& picture) {
  auto* box = As<PictureWidget>(impl_);
  impl_->picture = picture;
  box->image = picture.impl_ ? picture.impl_->image : QImage();
  // An empty picture leaves the box at its size, all black.
  if (impl_->autoSize && !picture.Empty()) {
    // The frame takes 2 pixels on each side, so border is 4 and a 32 by 32 picture makes the box
    // 36 by 36. Its position stays.
    const int border = 2 * box->frameWidth();
    box->resize(picture.Width() + border, picture.Height() + border);
  }
  box->update();
}

Picture PictureBox::CurrentPicture() const { return impl_->picture; }

// --- CommandButton ----------------------------------------------------------------

CommandButton::CommandButton(Container container, const std::string& caption, Rect rect)
    : Control(container, rect, Kind::kButton) {
  auto* button = As<QPushButton>(impl_);
  button->setText(ToQt(caption));
  // Enter on a focused button clicks it, wherever it is.
  button->setAutoDefault(true);
  QObject::connect(button, &QAbstractButton::clicked, [this] { UserReaction(*impl_->x11, click_); });
}

void CommandButton::SetDefault(bool on) {
  auto* button = As<QPushButton>(impl_);
  if (button->isDefault() == on) return;
  button->setDefault(on);
  if (on) {
    impl_->defaultFilter = new DefaultButtonFilter(button);
    // The filter goes on the window, not on the button, so it sees the keys sent to the window
    // itself while the focus is elsewhere.
    button->window()->installEventFilter(impl_->defaultFilter);
  } else {
    // Deleting a filter object also removes it from the window, so no separate call is needed.
    delete impl_->defaultFilter.data();
  }
}

bool CommandButton::Default() const { return As<QPushButton>(impl_)->isDefault(); }
std::string CommandButton::Caption() const { return As<QPushButton>(impl_)->text().toStdString(); }
void CommandButton::OnClick(std::function<void()> reaction) { click_ = std::move(reaction); }

// --- TextBox --------------------------------------------------------------------

TextBox::TextBox(Container container, Rect rect) : Control(container, rect, Kind::kText) {
  // QLineEdit stops at 32767 characters by default, and would cut longer text set from code as
  // well as typed text.
  As<QLineEdit>(impl_)->setMaxLength(INT_MAX);
}

void TextBox::SetText(const std::string& text) { As<QLineEdit>(impl_)->setText(ToQt(text)); }
std::string TextBox::Text() const { return As<QLineEdit>(impl_)->text().toStdString(); }

}  // namespace vx::platform
