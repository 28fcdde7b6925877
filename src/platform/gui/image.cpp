#include "image.h"

#include <QMouseEvent>
#include <QPainter>
#include <limits>
#include <optional>

#include "platform/core/bitmap_file.h"

namespace hoarvale::platform {

QImage DecodeBitmap(const std::vector<std::uint8_t> &bytes)
{
    if (const std::optional<BitmapFault> fault = CheckBitmapHeaders(bytes))
        RaiseBitmapFault(*fault, {});
    if (bytes.empty())
        return {};
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        RaiseBitmapFault(BitmapFault::NotValid, {});
    QImage decoded = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "BMP");
    if (decoded.isNull())
        RaiseBitmapFault(BitmapFault::NotValid, {});
    return decoded;
}

void TBitmap::LoadFromFile(const std::string &fileName)
{
    const BitmapFile file = ReadBitmapFile(fileName);
    if (file.fault)
        RaiseBitmapFault(*file.fault, fileName);
    image_ = DecodeBitmap(file.bytes);
    if (OnChange)
        OnChange();
}

TPicture::TPicture(std::function<void()> changed) : changed_(std::move(changed)) {}

TBitmap *TPicture::Bitmap()
{
    if (!bitmap_) {
        bitmap_ = std::make_unique<TBitmap>();
        bitmap_->OnChange = changed_;
        if (changed_)
            changed_();
    }
    return bitmap_.get();
}

TImage::TImage(QWidget *owner) : QWidget(owner), picture_([this] { update(); })
{
    setFocusPolicy(Qt::NoFocus);
}

void TImage::Repaint()
{
    repaint();
}

TNotifyEvent *TImage::Event(std::string_view name)
{
    return name == "OnDblClick" ? &OnDblClick : nullptr;
}

void TImage::paintEvent(QPaintEvent *)
{
    const TBitmap *bitmap = picture_.Graphic();
    if (bitmap == nullptr || bitmap->Empty())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), bitmap->Image());
}

void TImage::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        Fire(OnDblClick, this);
}

}  // namespace hoarvale::platform
