#pragma once
// Renders the first page of a rich text into an image at a chosen resolution, after shrinking the
// page height to the height the text needs. The page painter, the PDF exporter and the report
// engine draw rich-text items with it.
//
//   TnRichEditPrinter Printer(Width, Height);
//   Printer.PrintImageToCanvas(Rich, &Image, nullptr, Screen().PixelsPerInch(), 2);
//   // Image now holds the text at twice its size; the caller draws it.
#include "core/nTipos.h"  // TnModoRich
#include "platform/classes/Object.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Geometry.h"

class TCanvas;
class TImage;
class TRichTextDocument;

class TnRichEditPrinter : public TObject {
public:
    // Pages of _ARichEditWidth x _AHeaderPageHeight pixels; ModoRich mrDefault.
    TnRichEditPrinter(Integer _ARichEditWidth, Integer _AHeaderPageHeight);
    const char* ClassName() const override { return "TnRichEditPrinter"; }

    TnModoRich ModoRich() const { return FModoRich; }
    void SetModoRich(TnModoRich Value) { FModoRich = Value; }

    // Sets the page height to the smallest height, in steps of 2 pixels down from the header page
    // height, at which the text still takes one page. In mrNovo a text that takes two pages first
    // gets twice the header page height. A text that takes more pages keeps the header height.
    // The height never goes below one line of the default font (AlturaMinima), so an empty text
    // ends there.
    void RemoverEspacoEmBrancoPagina(TRichTextDocument& _ARichEdit);
    // Trims the page, then renders the first page into _AImage: the control and its bitmap get
    // _AResolucao times the paint size, painted at _APixelsPerIch x _AResolucao pixels per inch.
    // Canvas is not used: the caller draws the image itself.
    void PrintImageToCanvas(TRichTextDocument& _ARichEdit, TImage* _AImage, TCanvas* Canvas,
                            Integer _APixelsPerIch, Integer _AResolucao);

    // The smallest page height trimming reaches: one line of the document's default font.
    static Integer AlturaMinima(const TRichTextDocument& _ARichEdit);

private:
    void DefinirAltura(TRichTextDocument& _ARichEdit, Integer Altura) const;

    TImage* Image = nullptr;  // the render target while PrintImageToCanvas runs
    TnModoRich FModoRich = mrDefault;
    TRect fImageRect;
    Integer FRichEditWidth;
    Integer FHeaderPageHeight;
};
