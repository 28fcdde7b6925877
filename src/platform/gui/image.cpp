#include "platform/gui/image.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <cstdio>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "platform/base/native_path.h"
#include "platform/bitmap/bitmap_decode.h"
#include "platform/bitmap/bitmap_file.h"
#include "platform/files/input_file.h"

namespace hoarvale::platform {

namespace {

// An image that takes the decoded rows over instead of copying them; they go when its last copy goes.
QImage ImageOf(BitmapPicture picture)
{
    if (picture.Empty())
        return {};
    const auto release = [](void *held) { delete static_cast<BitmapPicture *>(held); };
    auto *held = new BitmapPicture(std::move(picture));
    QImage image = held->Indexed()
                       ? QImage(held->indices.data(), held->width, held->height,
                                static_cast<qsizetype>(held->IndexStride()), QImage::Format_Indexed8, release, held)
                       : QImage(reinterpret_cast<uchar *>(held->rgb.data()), held->width, held->height,
                                static_cast<qsizetype>(held->width) * 4, QImage::Format_RGB32, release, held);
    if (image.isNull()) {
        delete held;
        RaiseFileError({FileFault::NotValid});
    }
    if (held->Indexed())
        image.setColorTable(QList<QRgb>(held->colours.begin(), held->colours.end()));
    return image;
}

// Reads `count` bytes from `at` of the opened file; false when it ends before them or the read fails.
bool ReadAt(InputFile &file, std::size_t at, std::size_t count, std::vector<std::uint8_t> &bytes)
{
#ifdef _WIN32
    const bool placed = _fseeki64(file.file.get(), static_cast<__int64>(at), SEEK_SET) == 0;
#else
    const bool placed = fseeko(file.file.get(), static_cast<off_t>(at), SEEK_SET) == 0;
#endif
    bytes.resize(count);
    return placed && std::fread(bytes.data(), 1, count, file.file.get()) == count;
}

}  // namespace

QImage DecodeBitmap(std::span<const std::uint8_t> bytes)
{
    std::variant<BitmapPicture, FileFault> decoded = DecodeBitmapPicture(bytes);
    if (const FileFault *fault = std::get_if<FileFault>(&decoded))
        RaiseFileError({*fault});
    return ImageOf(std::move(std::get<BitmapPicture>(decoded)));
}

void TBitmap::LoadFromFile(const std::string &fileName)
{
    const BitmapFile file = ReadBitmapFile(fileName);
    if (file.error)
        RaiseFileError(*file.error);
    LoadFromBytes(file.bytes);
}

void TBitmap::LoadFromBytes(std::span<const std::uint8_t> bytes)
{
    // Assigned only once decoding has succeeded; an exception skips both the assignment and
    // OnChange.
    image_ = DecodeBitmap(bytes);
    if (OnChange)
        OnChange();
}

void TBitmap::LoadCornerFromFile(const std::string &fileName, int width, int height)
{
    // Only the head and the corner's rows are read; any other bitmap, and any fault, is the whole file's to tell.
    InputFile file = OpenInputFile(PathOf(fileName), kMaxBitmapFileBytes);
    std::vector<std::uint8_t> head;
    std::vector<std::uint8_t> rows;
    std::optional<CornerRows> corner;
    if (!file.fault && !ReadFirst(file, kBitmapHeadBytes, head))
        corner = LocateCorner(head, file.size, width, height);
    std::optional<BitmapPicture> picture;
    if (corner && ReadAt(file, corner->at, corner->bytes, rows))
        picture = DecodeCorner(head, file.size, rows, width, height);
    if (!picture) {
        LoadFromFile(fileName);
        return;
    }
    image_ = ImageOf(std::move(*picture));
    if (OnChange)
        OnChange();
}

bool TBitmap::LoadRecoloured(const TBitmap &source, std::span<const std::uint8_t> head, std::uintmax_t size,
                             std::size_t changedBefore)
{
    if (source.image_.format() != QImage::Format_Indexed8)
        return false;
    const std::optional<ColourTable> table = DecodeColourTable(head, size);
    if (!table || table->pixelsAt < changedBefore)
        return false;
    // An image over rows it does not own keeps them shared when its colours change; the copy of the source it holds
    // keeps them alive as long as it lives.
    auto *kept = new QImage(source.image_);
    const auto release = [](void *held) { delete static_cast<QImage *>(held); };
    QImage image(kept->constBits(), kept->width(), kept->height(), kept->bytesPerLine(), QImage::Format_Indexed8,
                 release, kept);
    if (image.isNull()) {
        delete kept;
        return false;
    }
    image.setColorTable(QList<QRgb>(table->colours.begin(), table->colours.end()));
    image_ = image;
    if (OnChange)
        OnChange();
    return true;
}

void TBitmap::Clear()
{
    image_ = QImage();
    if (OnChange)
        OnChange();
}

TPicture::TPicture(std::function<void()> changed) : changed_(std::move(changed)) {}

TBitmap *TPicture::Bitmap()
{
    if (!bitmap_) {
        bitmap_ = std::make_unique<TBitmap>();
        // Hooked up before the pointer is handed out, so the caller's first load is already
        // reported.
        bitmap_->OnChange = changed_;
        if (changed_)
            changed_();
    }
    return bitmap_.get();
}

namespace {

// Screen readers announce a picture as a graphic, where a plain widget would be an unnamed pane.
QAccessibleInterface *ImageAccessible(const QString &, QObject *object)
{
    if (auto *image = qobject_cast<TImage *>(object))
        return new QAccessibleWidget(image, QAccessible::Graphic);
    return nullptr;
}

}  // namespace

TImage::TImage(QWidget *owner) : QWidget(owner), picture_([this] { update(); })
{
    // A static initialiser runs once per process: the first image control installs the factory for
    // all later ones.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(ImageAccessible);
        return true;
    }();
    (void)factoryInstalled;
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
    // Graphic() and not Bitmap(), which would create a missing bitmap and request another update
    // in the middle of painting.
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
        RaiseEvent(OnDblClick, this, EventErrors::ToTheErrorBox);
}

}  // namespace hoarvale::platform
