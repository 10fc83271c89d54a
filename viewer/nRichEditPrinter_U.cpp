#include "viewer/nRichEditPrinter_U.h"

#include <QPainter>
#include <QSize>
#include <QtMath>
#include <algorithm>
#include <memory>

#include "platform/richtext/RichTextDocument.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/StdCtrls.h"

TnRichEditPrinter::TnRichEditPrinter(Integer _ARichEditWidth, Integer _AHeaderPageHeight)
    : FRichEditWidth(_ARichEditWidth), FHeaderPageHeight(_AHeaderPageHeight) {}

Integer TnRichEditPrinter::AlturaMinima(const TRichTextDocument& _ARichEdit) {
    return std::max(1, _ARichEdit.DefaultLineHeight());
}

void TnRichEditPrinter::DefinirAltura(TRichTextDocument& _ARichEdit, Integer Altura) const {
    // Default page height and page height h, page size width x h with zero margins; setting the
    // size lays the whole text out again.
    _ARichEdit.SetPageWHPix(FRichEditWidth, Altura);
}

void TnRichEditPrinter::RemoverEspacoEmBrancoPagina(TRichTextDocument& _ARichEdit) {
    Integer H = FHeaderPageHeight;
    DefinirAltura(_ARichEdit, H);
    if (FModoRich == mrNovo && _ARichEdit.PageCount() == 2) {
        H += FHeaderPageHeight;
        DefinirAltura(_ARichEdit, H);
    }
    if (_ARichEdit.PageCount() == 1) {
        const Integer Minima = AlturaMinima(_ARichEdit);
        // Start near the height the text needs instead of walking down from H: the page count
        // only grows as the page shrinks, so the walk below ends where the walk from H would.
        const Integer Necessaria = std::max<Integer>(Minima, qCeil(_ARichEdit.ContentHeight()));
        if (Necessaria < H) {
            Integer Inicio = H - 2 * ((H - Necessaria) / 2);
            DefinirAltura(_ARichEdit, Inicio);
            while (_ARichEdit.PageCount() != 1 && Inicio < H) {
                Inicio += 2;
                DefinirAltura(_ARichEdit, Inicio);
            }
            H = Inicio;
        }
        while (H - 2 >= Minima) {
            DefinirAltura(_ARichEdit, H - 2);
            if (_ARichEdit.PageCount() != 1) {
                break;
            }
            H -= 2;
        }
    }
    DefinirAltura(_ARichEdit, H);
}

void TnRichEditPrinter::PrintImageToCanvas(TRichTextDocument& _ARichEdit, TImage* _AImage,
                                           TCanvas* /*Canvas*/, Integer _APixelsPerIch, Integer _AResolucao) {
    RemoverEspacoEmBrancoPagina(_ARichEdit);
    const QSize Tamanho = _ARichEdit.PaintSize();
    const Integer Largura = std::max(0, _AResolucao) * Tamanho.width();
    const Integer Altura = std::max(0, _AResolucao) * Tamanho.height();
    _AImage->SetWidth(Largura);
    _AImage->SetHeight(Altura);

    const std::unique_ptr<TImage> Temporaria = std::make_unique<TImage>(_AImage->Owner());
    Image = Temporaria.get();
    struct TLimpar {
        TImage*& Alvo;
        ~TLimpar() { Alvo = nullptr; }
    } Limpar{Image};
    fImageRect = TRect(0, 0, Largura, Altura);
    TBitmap* Bitmap = Image->Picture()->Bitmap();
    Bitmap->SetSize(Largura, Altura);
    if (QPainter* Painter = Bitmap->Canvas()->Handle()) {
        _ARichEdit.PaintPageOnPainter(1, *Painter, double(_APixelsPerIch) * _AResolucao);
        Bitmap->Canvas()->ReleaseHandle();
    }
    _AImage->Picture()->Assign(Image->Picture());
}
