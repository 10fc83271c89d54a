#pragma once
// Graphics that canvases draw and pictures hold: TGraphic, TBitmap (Windows BMP files) and
// TPicture (any registered graphic, chosen by file extension).
//
// TBitmap reads BITMAPFILEHEADER + BITMAPINFOHEADER files (and the longer V4/V5 headers) with 1,
// 4 or 8 bits and a palette, 16 bits (5-5-5, or bit fields), 24 or 32 bits, bottom-up or top-down,
// and writes bottom-up files with the 40-byte header, rows padded to 4 bytes, exactly as read:
// a file it saved is saved again byte for byte after reloading (palette indexes and the fourth
// byte of 32-bit pixels are kept while nothing is drawn; drawing on a palette bitmap maps the
// pixels back to the nearest palette colour on saving). Files are untrusted: a truncated file,
// bad header or absurd size raises EInvalidGraphic "Imagem bitmap inválida" and leaves the bitmap
// as it was. A new bitmap is pfDevice (saved with 32 bits, like a true-colour display) and new
// pixels are white.
#include <QImage>
#include <QList>
#include <QString>
#include <memory>

#include "platform/classes/Component.h"
#include "platform/classes/Events.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Geometry.h"
#include "platform/widgets/Graphics.h"

class TFiler;

// Abstract graphic: size, streams and files, drawing on a canvas.
class TGraphic : public TPersistent {
    TARNEX_CLASS(TGraphic, TPersistent)
public:
    TGraphic() = default;

    virtual bool Empty() const = 0;
    virtual Integer Width() const = 0;
    virtual void SetWidth(Integer Value) = 0;
    virtual Integer Height() const = 0;
    virtual void SetHeight(Integer Value) = 0;

    // Reads from Stream's position to its end.
    virtual void LoadFromStream(TStream& Stream) = 0;
    virtual void SaveToStream(TStream& Stream) = 0;
    void LoadFromFile(const QString& FileName);
    void SaveToFile(const QString& FileName);

    bool Modified() const { return FModified; }
    void SetModified(bool Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);

    // The "Data" property: the graphic's bytes preceded by their size (4 bytes).
    void DefineProperties(TFiler* Filer) override;

    TNotifyEvent OnChange;

protected:
    friend class TCanvas;
    friend class TPicture;
    virtual void Draw(TCanvas* ACanvas, const TRect& Rect) = 0;
    virtual void ReadData(TStream& Stream);
    virtual void WriteData(TStream& Stream);
    // Sets Modified and fires OnChange.
    virtual void Changed();

private:
    bool FModified = false;
    bool FTransparent = false;
};

TARNEX_ENUM(TPixelFormat, pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom)
TARNEX_ENUM(TTransparentMode, tmAuto, tmFixed)

class TBitmap : public TGraphic {
    TARNEX_CLASS(TBitmap, TGraphic)
public:
    TBitmap();
    ~TBitmap() override;

    bool Empty() const override;
    Integer Width() const override;
    // Resizing keeps the picture at the top left; new pixels are white. Negative sizes count as 0;
    // more than 67 million pixels raise EInvalidGraphic.
    void SetWidth(Integer Value) override;
    Integer Height() const override;
    void SetHeight(Integer Value) override;
    void SetSize(Integer AWidth, Integer AHeight);

    TPixelFormat PixelFormat() const { return FPixelFormat; }
    // Converts the pixels; palette formats get the default palette of their depth (black and
    // white; the 16 standard colours; those plus a 6x6x6 cube and a grey ramp) and the nearest
    // colours. pfCustom is ignored.
    void SetPixelFormat(TPixelFormat Value);
    bool Monochrome() const { return FPixelFormat == pf1bit; }
    void SetMonochrome(bool Value);
    // The palette of pf1bit, pf4bit and pf8bit bitmaps (empty for the others). Setting keeps the
    // pixels' indexes.
    QList<QRgb> ColorTable() const { return FColorTable; }
    void SetColorTable(const QList<QRgb>& Colors);

    // The canvas that draws on the bitmap.
    TCanvas* Canvas();

    // tmAuto: the bottom-left pixel; tmFixed: the colour set. As on the platform the value carries
    // the palette-relative flag 0x02000000.
    TColor TransparentColor() const;
    // clDefault returns to tmAuto.
    void SetTransparentColor(TColor Value);
    TTransparentMode TransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode Value);

    // From another TBitmap (a copy), from nullptr (empty), or what the source's AssignTo gives.
    void Assign(TPersistent* Source) override;

    void LoadFromStream(TStream& Stream) override;
    // Nothing for an empty bitmap.
    void SaveToStream(TStream& Stream) override;

    // The pixels as a 32-bit image.
    QImage ToImage() const;
    // Takes Image's pixels as a pf24bit bitmap.
    void AssignImage(const QImage& Image);

protected:
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;

private:
    class TBitmapCanvas;
    friend class TBitmapCanvas;
    struct THeaderInfo {
        Integer XPelsPerMeter = 0;
        Integer YPelsPerMeter = 0;
        Cardinal ClrUsed = 0;  // 0: a full palette
        Cardinal ClrImportant = 0;
    };

    void ReleaseCanvas();
    void PrepareCanvas();
    void CanvasChanged(TObject* Sender);
    void Resize(Integer AWidth, Integer AHeight);
    QImage Paintable() const;

    QImage FImage;  // Indexed8 while palette indexes are intact, else RGB32
    TPixelFormat FPixelFormat = pfDevice;
    QList<QRgb> FColorTable;
    THeaderInfo FHeader;
    std::unique_ptr<TCanvas> FCanvas;
    TTransparentMode FTransparentMode = tmAuto;
    TColor FTransparentColor = clDefault;
};

// A picture: any graphic (nullptr when empty), loaded by file extension or stream signature.
class TPicture : public TPersistent {
    TARNEX_CLASS(TPicture, TPersistent)
public:
    TPicture();
    ~TPicture() override;

    TGraphic* Graphic() const { return FGraphic.get(); }
    // Holds a copy of Value (nullptr empties the picture).
    void SetGraphic(TGraphic* Value);
    // The graphic as a TBitmap; another kind of graphic is replaced by an empty bitmap.
    TBitmap* Bitmap();
    void SetBitmap(TBitmap* Value) { SetGraphic(Value); }
    Integer Width() const { return FGraphic ? FGraphic->Width() : 0; }
    Integer Height() const { return FGraphic ? FGraphic->Height() : 0; }

    // By extension (registered formats: bmp; jpg, jpeg, jpe, jfif); EInvalidGraphic
    // "Extensão de arquivo de imagem desconhecida (.%s)" otherwise. A failed load keeps the picture.
    void LoadFromFile(const QString& FileName);
    // EInvalidGraphic "Não é possível salvar uma imagem vazia" when empty.
    void SaveToFile(const QString& FileName);
    // By signature: BMP or JPEG.
    void LoadFromStream(TStream& Stream);
    void SaveToStream(TStream& Stream);

    // From a TPicture or a TGraphic (copies), or nullptr.
    void Assign(TPersistent* Source) override;
    // The "Data" property: the graphic's class name (a short string) and its data.
    void DefineProperties(TFiler* Filer) override;

    // Extension without the dot, ignoring case; GraphicClass derives from TGraphic.
    static void RegisterFileFormat(const QString& Extension, const QString& Description, TClass GraphicClass);
    static void UnregisterGraphicClass(TClass GraphicClass);
    // "Bitmaps (*.bmp)|*.bmp|..." for file dialogs, all formats of GraphicClass (nullptr: all)
    // led by an "all" entry when there is more than one.
    static QString GraphicFilter(TClass GraphicClass = nullptr);

    TNotifyEvent OnChange;

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    void ReplaceGraphic(std::unique_ptr<TGraphic> Graphic);
    void GraphicChanged(TObject* Sender);
    void Changed();

    std::unique_ptr<TGraphic> FGraphic;
};
