// Rich-text items of the page painter: the RTF sources collected from their chunks, and each
// rich-text item drawn from its source (rendered by the rich-text printer) or, for a report
// without sources, from the image stored with it.
#include <QString>
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/richtext/RichTextDocument.h"
#include "platform/richtext/Rtf.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/StdCtrls.h"
#include "viewer/nRichEditPrinter_U.h"
#include "viewer/nrwPagePainter.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwRecords.h"

namespace {
// Page sides of a rich text, in pixels (rendered at twice the size): a stored value beyond them
// is no page of a report.
constexpr Integer MaxRichSide = 2000;

Integer RichSide(Integer Value) {
    return std::clamp<Integer>(Value, 1, MaxRichSide);
}

// Rounds to the nearest integer, ties to even.
Integer R(double Value) {
    return static_cast<Integer>(std::nearbyint(Value));
}
}  // namespace

void TnrwPagePainter::RenderRichSource(const QString& Rtf, Integer Width, Integer PageHeight,
                                       Integer DefaultPageHeight, bool Novo, TBitmap& Image) {
    TRichTextDocument& Editor = *fRichEdit;
    Editor.Clear();
    if (!Rtf.isEmpty()) {
        Editor.LoadFromRtf(rtl::codepage::Encode(Rtf));
    }
    Editor.SetDefaultPageHeight(DefaultPageHeight);
    Editor.SetPageHeight(PageHeight);
    Editor.SetPageWHPix(Width, PageHeight);

    const std::unique_ptr<TImage> Alvo = std::make_unique<TImage>(FOwner);
    TnRichEditPrinter Impressor(Width, PageHeight);
    Impressor.SetModoRich(Novo ? mrNovo : mrDefault);
    Impressor.PrintImageToCanvas(Editor, Alvo.get(), fCanvas, ScreenPixelsPerInch, 2);
    Image.Assign(Alvo->Picture()->Bitmap());
}

void TnrwPagePainter::RichTextItem(const TnrwItemRecord& Item) {
    if (FTextRich.empty()) {
        // The image stored with the item.
        fRect =
            ItemRect(Item.RichTextLeft(), Item.RichTextTop(), Item.RichTextRight(), Item.RichTextBottom());
        if (!FStore.LoadImage(Item.RichTextImageStart(), Item.RichTextImageLength(), *fPicture)) {
            return;  // the store showed why; an older picture is not drawn
        }
        if (fCanvas == nullptr) {
            return;
        }
        SetPageMapping();
        fCanvas->StretchDraw(fRect, fPicture.get());
        return;
    }

    const SmallInt Bottom = SmallInt(Item.RichTextTop() + Item.RichTextHeightEdit());
    fRect = ItemRect(Item.RichTextLeft(), Item.RichTextTop(), Item.RichTextRight(), Bottom);
    if (fCanvas == nullptr) {
        return;
    }
    SetPageMapping();
    const Integer Indice = Item.RichTextRtfIndex();
    if (Indice < 1 || Indice > Integer(FTextRich.size())) {
        ReportOnce(Exception(QStringLiteral("Texto formatado %1 não encontrado.").arg(Indice)));
        return;
    }
    const bool Novo = Item.ModoRich() == mrNovo;
    TBitmap Imagem;
    try {
        RenderRichSource(FTextRich[std::size_t(Indice - 1)], RichSide(Item.RichEditWidth()),
                         RichSide(Item.HeaderPageHeight()), RichSide(Item.HeaderDefaultPageHeight()), Novo,
                         Imagem);
    } catch (const ERtfError& E) {
        ReportOnce(E);  // a source the reader refuses draws nothing, like a picture that fails
        return;
    }

    if (Novo) {
        if (IsPrinterCanvas()) {
            DrawBitmapDIB(fCanvas, fRect, Imagem);
        } else {
            SetPageMapping();
            fCanvas->StretchDraw(fRect, &Imagem);
            SetPageMapping();
        }
        return;
    }
    const Integer Zoom = Geometry.ZoomPercent;
    if (!IsPrinterCanvas() && Zoom != 100) {
        const double F = Zoom / 100.0;
        const Integer Left = R(fRect.Left * F);
        const Integer Top = R(fRect.Top * F);
        const Integer Width = R(fRect.Width() * F);
        const Integer Height = R(fRect.Height() * F);
        fRect = TRect(Left, Top, Left + Width, Top + Height);
    }
    DrawBitmapDIB(fCanvas, fRect, Imagem);
}

void TnrwPagePainter::TextRichTextItem(const TnrwItemRecord& Item) {
    const Integer Indice = Item.TextRichTextIndex();
    if (Indice > Integer(FTextRich.size())) {
        FTextRich.resize(std::size_t(Indice));
    }
    FRichText += FStore.ReadString(Item.TextRichTextTextStart(), Item.TextRichTextTextLength());
    if (Item.TextRichTextlast() != 1) {
        return;
    }
    // The source is complete; the first complete source of an index wins.
    if (Indice >= 1 && FTextRich[std::size_t(Indice - 1)].isEmpty()) {
        FTextRich[std::size_t(Indice - 1)] = FRichText;
    }
    fRichLastPage = Item.TextRichTextLastPage() != 0;
    FRichText.clear();
}
