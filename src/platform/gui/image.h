#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gui/component.h"

namespace hoarvale::platform {

// Decodes a whole bitmap file's bytes by the platform's own rules (platform/bitmap/bitmap_decode.h): bitmaps of 1, 4
// and 8 bits become indexed images with 256 colours, others RGB32; an empty file is an empty image. Raises EReadError
// or EInvalidGraphic with the platform's fixed messages.
QImage DecodeBitmap(std::span<const std::uint8_t> bytes);

// A bitmap held in memory, loaded by the platform's own decoder, so what loads and the errors are the platform's.
class TBitmap {
public:
    // Raises EFOpenError, EReadError or EInvalidGraphic and keeps the old content when the file does not load. An
    // empty file loads as an empty bitmap.
    void LoadFromFile(const std::string &fileName);
    // The top-left corner of the file's picture, at most `width` x `height` pixels, as a control of that size shows
    // it: of an uncompressed bitmap of up to 8 bits only the headers and the corner's rows are read; any other file
    // loads whole, with LoadFromFile's errors. A large texture so costs what its preview shows.
    void LoadCornerFromFile(const std::string &fileName, int width, int height);
    // The same from a whole file's bytes held in memory: EReadError or EInvalidGraphic, the old content kept.
    void LoadFromBytes(std::span<const std::uint8_t> bytes);
    // The picture of a file that differs from the one `source` was loaded from only before `changedBefore` (its colour
    // table, say), given by its head and size: the source's pixels, shared rather than copied, in the colours the
    // head gives (see DecodeColourTable), as LoadFromBytes would show the whole file. False, with nothing changed,
    // where the head cannot tell that: the source is no indexed picture, the file is no uncompressed bitmap of up to
    // 8 bits, or its pixels begin before `changedBefore`.
    bool LoadRecoloured(const TBitmap &source, std::span<const std::uint8_t> head, std::uintmax_t size,
                        std::size_t changedBefore);
    // Makes the bitmap empty.
    void Clear();

    bool Empty() const { return image_.isNull(); }
    const QImage &Image() const { return image_; }

    // Told after every change of the content.
    std::function<void()> OnChange;

private:
    QImage image_;
};

// What an image control shows. This platform's pictures only ever hold bitmaps.
class TPicture {
public:
    explicit TPicture(std::function<void()> changed);

    // The picture's bitmap, made empty the first time it is asked for.
    TBitmap *Bitmap();
    // The bitmap, if the picture holds one.
    const TBitmap *Graphic() const { return bitmap_.get(); }

private:
    std::function<void()> changed_;
    std::unique_ptr<TBitmap> bitmap_;
};

// Shows a picture at its own size from the top-left corner, clipped to the control; no frame, no stretching.
class TImage : public QWidget, public TComponent {
    Q_OBJECT

public:
    explicit TImage(QWidget *owner);

    TPicture *Picture() { return &picture_; }
    // Paints the control at once instead of when the event loop next gets to it.
    void Repaint();

    TNotifyEvent OnDblClick;
    TNotifyEvent *Event(std::string_view name) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    TPicture picture_;
};

}  // namespace hoarvale::platform
