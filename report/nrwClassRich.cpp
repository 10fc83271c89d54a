// Rich texts printed page by page: each page as a picture plus its RTF for the viewer.
#include <QTextDocument>
#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/richtext/RichTextDocument.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/StdCtrls.h"
#include "report/nrwClass.h"
#include "viewer/nRichEditPrinter_U.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwPreview.h"

namespace {

// X as the word processor loads it: RTF, plain text when it is not RTF, or the reader's error.
void Carregar(TRichTextDocument& Doc, const QString& X) {
    Doc.Clear();
    // Leading blanks are ignored in the test alone; the text is loaded as it came.
    if (!X.trimmed().startsWith(QStringLiteral("{\\rtf"))) {
        Doc.Document().setPlainText(X);
        return;
    }
    try {
        Doc.LoadFromRtf(X.toLatin1());
    } catch (const Exception& E) {
        // Drops whatever was read before the error, so the message stands alone in the item's
        // place and the report goes on.
        Doc.Clear();
        Doc.Document().setPlainText(QStringLiteral("#Erro: ") + E.Message());
    }
}

}  // namespace

QByteArray TnrwReport::FitRichTextPage(const QByteArray& Rtf, Integer Width, Integer Height, Integer* Fitted) {
    TRichTextDocument Doc(Width, Height);
    Doc.LoadFromRtf(Rtf);
    Integer H = Height;
    // Lowers the page in steps of 5 while the text still fits on one page. From 300, a text
    // needing 142 passes at 145 and breaks at 140, so H ends at 145. An empty text, or one longer
    // than a page, keeps the given height.
    if (Doc.PageCount() == 1 && !Doc.IsEmpty()) {
        while (H - 5 >= 5) {
            Doc.SetPageHeight(H - 5);
            if (Doc.PageCount() != 1) {
                break;
            }
            H -= 5;
        }
        // The last height tried may have split the text, so the last one that held is set again.
        Doc.SetPageHeight(H);
    }
    if (Fitted != nullptr) {
        *Fitted = H;
    }
    return Doc.SaveToRtf();
}

void TnrwReport::SaveRichText(TnpqRichText* cRichText) {
    if (Preview() == nullptr) {
        return;
    }
    FInput->Assign(cRichText->Memo());
    ExecuteTokens(cRichText->Tokens, cRichText->TokenCount, cRichText);
    QString X = FOutput->Text();
    if (X.endsWith(QStringLiteral("\r\n"))) {
        X.chop(2);
    }
    // A text that comes out empty writes no item, and clearing the mark keeps PrintPendingMemos
    // from returning to it.
    if (X.trimmed().isEmpty()) {
        cRichText->PageStart = -1;
        FInput->Clear();
        FInput->Add(QString());
        return;
    }
    const Integer Width = cRichText->Width();
    // FTempRich holds what is left of the text between pages. It is loaded when an item begins; a
    // continuation goes on with the remainder instead of the text just evaluated.
    if (cRichText->PageStart == -1 || !FTempRich) {
        if (!FTempRich) {
            FTempRich = std::make_unique<TRichTextDocument>();
        }
        Carregar(*FTempRich, X);
    }
    TRichTextDocument& Edit = *cRichText->RichEdit();
    Carregar(Edit, X);
    Integer P = cRichText->PageStart > 0 ? cRichText->PageStart : 0;
    if (P == 0) {
        FPageNumber = 0;
    }
    Integer A = FooterStart - (cRichText->Top() + DeltaPoint.Y);
    // The room from the item's printed top down to the footer, at least 5: with FooterStart 1000,
    // Top 260 and a shift of -130 it is 870.
    const Integer A0 = std::max(5, A);
    A = A0;
    Integer Q = 0;
    if (P > 0) {
        Q = cRichText->PageHeight;
        A += cRichText->PageHeight;
        // Back to 0, so each cut stores PageStart as 1: it marks a pending text, while FPageNumber
        // counts its pages.
        P = 0;
    }
    Edit.SetPageWHPix(Width, std::max(5, A));
    Edit.ReformatAll();
    FTempRich->SetPageWHPix(Width, A0);
    FTempRich->ReformatAll();

    const QByteArray S = FitRichTextPage(FTempRich->SavePageToRtf(1), Width, A0);
    FOutput->SetText(QString::fromLatin1(S));
    // The page is removed only after it was saved above; what remains decides whether the text is
    // finished.
    FTempRich->DeletePage(1);
    // The pages still due are those of the text not yet written.
    const bool Ultima = FTempRich->IsEmpty();
    SaveRichTextLines(Ultima);

    TRichTextDocument Pagina(Width, A0);
    Pagina.LoadFromRtf(S);
    TImage Imagem;
    TnRichEditPrinter Printer(Width, A0);
    Printer.PrintImageToCanvas(Pagina, &Imagem, nullptr, TRichTextDocument::LayoutPixelsPerInch, 1);
    TBitmap* B = Imagem.Picture()->Bitmap();

    ++P;
    ++FPageNumber;
    fDynamicHeight = B->Height();
    Int64 Start = 0;
    Integer Length = 0;
    // The picture goes in first, because the item record needs its start and length.
    if (!Preview()->Store().SaveImage(*B, Start, Length)) {
        return;
    }
    TnrwItemRecord R;
    R.SetItemType(nrwItemRichText);
    // Added as Int64, so the sum cannot overflow before it is limited to 16 bits.
    R.SetRichTextTop(Clamp16(Int64(cRichText->Top()) + DeltaPoint.Y));
    R.SetRichTextLeft(Clamp16(Int64(cRichText->Left()) + DeltaPoint.X));
    R.SetRichTextRight(Clamp16(Int64(cRichText->Left()) + B->Width() + DeltaPoint.X));
    R.SetRichTextBottom(Clamp16(Int64(cRichText->Top()) + B->Height() + DeltaPoint.Y));
    R.SetRichTextRtfIndex(Clamp16(FRtfIndex));
    R.SetRichTextHeightAnterior(Clamp16(Q));
    R.SetRichTextHeightEdit(Clamp16(B->Height()));
    R.SetRichTextImageStart(Start);
    R.SetRichTextImageLength(Length);
    R.SetHeaderDefaultPageHeight(A0);
    R.SetHeaderPageHeight(A0);
    R.SetRichEditWidth(Width);
    R.SetModoRich(0);
    if (!WriteItem(R)) {
        return;
    }
    if (!Ultima) {
        // Ends the page, and the mark set next makes PrintPendingMemos continue the text on the
        // following one.
        IsPageEnd = true;
        cRichText->PageStart = P;
    } else {
        cRichText->PageStart = -1;
        FInput->Clear();
        FInput->Add(QString());
    }
}
