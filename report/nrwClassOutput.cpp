// Item output: labels, memos, shapes, pictures, charts, barcodes and the page's caption and
// certificate records, written as item records and payloads of the preview's page store.
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <functional>

#include "core/nUtil/Formatacao.h"
#include "platform/classes/Stream.h"
#include "platform/db/Fields.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Graphics.h"
#include "query/nUtilIdiomaOrtografia_U.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqParams.h"
#include "report/nrwClass.h"
#include "viewer/nBarcode_U.h"
#include "viewer/nrwDBChart.h"
#include "viewer/nrwFonts.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwPreview.h"

namespace {

// In wrapped text this character at the end of a line closes a paragraph. SaveLabel strips it
// before the line is stored and uses it to decide the alignment of that line.
constexpr QChar ParagraphMark(u'\x01');

// Blank as a trim of control characters and blanks leaves nothing (the end mark included).
bool IsBlank(const QString& Line) {
    // An empty line is blank too, because all_of over no characters is true. The limit is code 32,
    // so a no-break space (160) counts as text.
    return std::all_of(Line.begin(), Line.end(), [](QChar C) { return C.unicode() <= u' '; });
}

// Records hold plain RGB numbers, so a symbolic colour is resolved here, at the moment of writing.
Integer Rgb(TColor C) {
    return static_cast<Integer>(rtl::ColorToRGB(C));
}

// One bit per style: bold 1, italic 2, underline 4, strike-out 8. Bold with underline gives 5, and
// whoever reads the record must test the same bits.
Byte StyleByte(TFontStyles S) {
    return Byte((S.Contains(fsBold) ? 1 : 0) | (S.Contains(fsItalic) ? 2 : 0) | (S.Contains(fsUnderline) ? 4 : 0) |
                (S.Contains(fsStrikeOut) ? 8 : 0));
}

}  // namespace

// Leaves the remembered font at a name and size that report text hardly uses, so the next SaveFont
// sees a difference and writes a record with the name included. Colour and style can stay as they
// are, since the name alone forces the write.
void TnrwReport::ResetLastFont() {
    FLastFont->SetName(QStringLiteral("Wingdings"));
    FLastFont->SetSize(1);
}

// The records built in this file all pass through here. fItemCount rises only after the store has
// accepted the item, so a failed write is not counted. False also stands for a report without a
// preview; the loops in SaveLabel and SaveRichTextLines stop on it.
bool TnrwReport::WriteItem(const TnrwItemRecord& Item) {
    if (Preview() == nullptr || !Preview()->Store().SaveItem(Item)) {
        return false;
    }
    ++fItemCount;
    return true;
}

// Picks the save method by object type first and by dynamic_cast for the rest. While IsDrawNormal
// is false only memos get through, and other objects are dropped without a record.
void TnrwReport::PrintObject(TnpqObject* cObject) {
    if (cObject == nullptr || (!IsDrawNormal && cObject->ObjectType() != npqObjectMemo)) {
        return;
    }
    // Memos share the label case because SaveLabel takes both and tells them apart by
    // dynamic_cast. This switch comes before the Enabled test since SaveLabel handles disabled
    // objects itself: a disabled label can still leave an empty item.
    switch (cObject->ObjectType()) {
        case npqObjectLabel:
        case npqObjectMemo:
            SaveLabel(static_cast<TnpqLabel*>(cObject));
            return;
        case npqObjectRichText:
            SaveRichText(static_cast<TnpqRichText*>(cObject));
            return;
        default:
            break;
    }
    if (!cObject->Enabled()) {
        return;
    }
    if (auto* Shape = dynamic_cast<TnpqShape*>(cObject)) {
        SaveShape(Shape);
    } else if (auto* Image = dynamic_cast<TnpqImage*>(cObject)) {
        SaveImage(Image);
    } else if (auto* Barcode = dynamic_cast<TnpqBarcode*>(cObject)) {
        SaveBarCode(Barcode);
    } else if (auto* Grafico = dynamic_cast<TnpqGrafico*>(cObject)) {
        SaveGrafico(Grafico);
    }
}

// Writes a font record only when name, colour, size or style differs from the last one written.
// Label records carry no font fields, so this has to run before the text that uses the font is
// written.
void TnrwReport::SaveFont(const TFont* F) {
    if (F == nullptr || Preview() == nullptr) {
        return;
    }
    const bool SameName = F->Name() == FLastFont->Name();
    if (SameName && F->Color() == FLastFont->Color() && F->Size() == FLastFont->Size() &&
        F->Style() == FLastFont->Style()) {
        return;
    }
    TnrwItemRecord R;
    R.SetItemType(nrwItemFont);
    R.SetFontColor(Rgb(F->Color()));
    R.SetFontSize(static_cast<SmallInt>(F->Size()));
    R.SetFontStyle(StyleByte(F->Style()));
    // The name goes to the store only when it changes. Going from size 10 to 12 in the same face
    // writes a record without a name string.
    if (!SameName) {
        Int64 Start = 0;
        if (!Preview()->Store().SaveString(F->Name(), Start)) {
            return;
        }
        R.SetFontStart(Start);
        R.SetFontLength(static_cast<Integer>(F->Name().size()));
    }
    // FLastFont follows only after the record is in the store. Updated earlier, a failed write
    // would make later calls skip a font that the page never received.
    if (!WriteItem(R)) {
        return;
    }
    FLastFont->SetName(F->Name());
    FLastFont->SetColor(F->Color());
    FLastFont->SetSize(F->Size());
    FLastFont->SetStyle(F->Style());
    Preview()->Fonts().AddFont(F);
}

// Expands the text from FInput into FOutput, then writes one string and one record per line, with
// O as the line's vertical offset. Wrapped text that reaches the footer sets IsPageEnd and leaves
// its next line index in MemoStart, so that a later call can go on from there. At the end the
// height written so far is worked into fDynamicHeight.
void TnrwReport::SaveLabel(TnpqLabel* cLabel) {
    auto* Memo = dynamic_cast<TnpqMemo*>(cLabel);
    // A disabled or empty memo leaves at once, before SaveFont, so it does not even write a font
    // record.
    if (Memo != nullptr && (!Memo->Enabled() || Memo->Memo()->Count() == 0)) {
        return;
    }
    SaveFont(cLabel->Font());
    FInput->Clear();
    if (Memo != nullptr) {
        FInput->Assign(Memo->Memo());
    } else {
        FInput->Add(cLabel->Caption());
    }
    bool Multi = false;
    if (cLabel->Enabled()) {
        // The result decides everything that follows: only when it is true is the text wrapped,
        // split over pages and allowed to grow the section.
        Multi = ExecuteTokens(cLabel->Tokens, cLabel->TokenCount, cLabel);
        if (Multi) {
            WrapText(FOutput.get(), cLabel, false, true);
        }
    } else {
        // One empty line makes the loop below run once, so a disabled label still gets an item,
        // with its right edge equal to its left. On active label sheets that blank line is skipped
        // as well.
        FOutput->Clear();
        FOutput->Add(QString());
    }
    if (FOutput->Count() == 0 || Preview() == nullptr) {
        return;
    }
    Integer First = 0;
    Integer H = 0;
    Byte LineWrap = 16;
    if (Multi) {
        if (cLabel->MemoStart != -1) {
            First = cLabel->MemoStart;
            cLabel->MemoStart = -1;
        }
        LineWrap = 32;
        // Step from line to line: one rounded grid row in text layout, otherwise the height of the
        // label's font measured on the wrapping canvas. For text that is not wrapped H stays 0,
        // and so does O.
        if (fLayoutTechnologyIsChar == nrwtiTexto) {
            H = static_cast<Integer>(std::lround(GridY));
        } else {
            SetupWrapMemo();
            FWrapCanvas->SetFont(cLabel->Font());
            H = FWrapCanvas->TextHeight(QStringLiteral("Tg"));
        }
    }
    const bool Sheets = Labels()->Active;
    const Byte Flags = static_cast<Byte>(npqUtil::AlignmentToDrawFlags(cLabel->Alignment));
    const Byte LeftFlags = static_cast<Byte>(npqUtil::AlignmentToDrawFlags(npqaLeftJustify));
    const bool Justified = cLabel->Alignment == npqaJustification;
    TnUtilIdiomaOrtografia* Idioma = nUtilIdiomaOrtografia_U::nIdiomaOrtografia();
    Int64 O = 0;
    const Integer Last = FOutput->Count() - 1;
    for (Integer I = First; I <= Last; ++I) {
        // A line that would just touch the footer already counts as too low. With PagePoint.Y 900,
        // H 20 and FooterStart 1000, the lines at offsets 0 to 60 are written; at offset 80 the
        // sum is 1000, so the loop stops and MemoStart becomes 4.
        if (Multi && PagePoint.Y + O + H >= FooterStart) {
            IsPageEnd = true;
            cLabel->MemoStart = I;
            break;
        }
        QString Line = FOutput->Strings(I);
        // The skip leaves O unchanged, so in wrapped text the following lines move up and no gap
        // remains on the label.
        if (Sheets && IsBlank(Line)) {
            continue;
        }
        bool ParagraphEnd = false;
        // The mark is cut before the text goes to Idioma and to the store, so neither receives it;
        // ParagraphEnd keeps what it meant.
        if (Multi && Line.endsWith(ParagraphMark)) {
            Line.chop(1);
            ParagraphEnd = true;
        }
        Line = Idioma->TentarTraduzirTexto(Line);
        FOutput->Put(I, Line);
        Int64 Start = 0;
        if (!Preview()->Store().SaveString(Line, Start)) {
            return;
        }
        TnrwItemRecord R;
        R.SetItemType(nrwItemLabel);
        // The sum is made in Int64, so it cannot overflow before Clamp16 brings it into the range
        // of the record field.
        const Int64 Left = Int64(cLabel->Left()) + DeltaPoint.X;
        R.SetLabelTop(Clamp16(Int64(cLabel->Top()) + DeltaPoint.Y + O));
        R.SetLabelLeft(Clamp16(Left));
        R.SetLabelRight(Clamp16(cLabel->Enabled() ? Left + cLabel->Width() : Left));
        R.SetLabelBottom(Clamp16(Int64(cLabel->Top()) + cLabel->Height() + DeltaPoint.Y + O));
        // The last line of a justified paragraph is set left, because spreading its few words over
        // the full width would pull them apart. That is the line that carried the mark, or the
        // last one of the output.
        R.SetAlignment(Justified && Multi && (I == Last || ParagraphEnd) ? LeftFlags : Flags);
        R.SetBackgroundColor(Rgb(cLabel->Color));
        R.SetLineWrap(LineWrap);
        R.SetLabelStart(Start);
        R.SetLabelLength(static_cast<Integer>(Line.size()));
        if (!WriteItem(R)) {
            return;
        }
        // Once the text passes the label's designed height, the section's vertical lines are
        // written again beside each further line, so column rules follow a growing memo. With
        // height 40 and H 20, offsets 0 and 20 add nothing, while 40 and 60 each repeat the rules.
        if (Multi && O >= cLabel->Height() - 2 && fCurrentSection != nullptr) {
            const Integer Bottom = cLabel->Top() + cLabel->Height();
            for (TnpqObject* Item : FObjects) {
                // Left out are rules that end below the memo's designed bottom and rules strictly
                // inside its width, which would run through the text. A rule exactly on the memo's
                // left or right edge is repeated.
                if (Item->ObjectType() != npqObjectVertLine || Item->SectionIndex != fCurrentSection->SectionIndex ||
                    Item->Top() + Item->Height() > Bottom ||
                    (Item->Left() > cLabel->Left() && Item->Left() + Item->Width() < cLabel->Left() + cLabel->Width())) {
                    continue;
                }
                // The save methods read Top from the object itself, so it is moved for the call
                // and then put back; otherwise the shift would add up from line to line.
                const Integer Top = Item->Top();
                Item->SetTop(static_cast<Integer>(Top + O));
                PrintObject(Item);
                Item->SetTop(Top);
            }
        }
        O += H;
    }
    if (!Multi) {
        return;
    }
    FInput->Clear();
    FInput->Add(QString());
    // Only the part that exceeds Room enlarges the section. With fSectionHeight 100,
    // fSectionPosition 100, Top 80 and Grown 60, Room is 20 and the height becomes 100 + 40 = 140.
    // The maximum lets the memo that needs most height decide when a section has several.
    const Integer Grown = static_cast<Integer>(std::min<Int64>(O, 0x7FFFFFFF));
    if (fSectionHeight <= 0) {
        fDynamicHeight = std::max(fDynamicHeight, Grown);
    } else {
        const Integer Room = fSectionPosition - cLabel->Top();
        if (Grown > Room) {
            fDynamicHeight = std::max(fDynamicHeight, fSectionHeight + (Grown - Room));
        }
    }
}

// Shared path for pictures, charts and barcodes, which all use the record's image fields whatever
// their Kind. Payload stores the content first and reports its start and length; if it fails no
// record is written, so none points to content that is not there.
void TnrwReport::WriteBoxRecord(TnrwItemType Kind, const TnpqObject* Item,
                                const std::function<bool(TnrwPageStore&, Int64&, Integer&)>& Payload) {
    if (Preview() == nullptr) {
        return;
    }
    TnrwItemRecord R;
    R.SetItemType(Kind);
    R.SetImageTop(Clamp16(Int64(Item->Top()) + DeltaPoint.Y));
    R.SetImageLeft(Clamp16(Int64(Item->Left()) + DeltaPoint.X));
    R.SetImageRight(Clamp16(Int64(Item->Left()) + Item->Width() + DeltaPoint.X));
    R.SetImageBottom(Clamp16(Int64(Item->Top()) + Item->Height() + DeltaPoint.Y));
    Int64 Start = 0;
    Integer Length = 0;
    if (!Payload(Preview()->Store(), Start, Length)) {
        return;
    }
    R.SetImageStart(Start);
    R.SetImageLength(Length);
    WriteItem(R);
}

void TnrwReport::SaveImage(TnpqImage* cImage) {
    if (cImage->Image() != nullptr) {
        WriteBoxRecord(nrwItemImage, cImage, [cImage](TnrwPageStore& S, Int64& Start, Integer& Length) {
            return S.SaveImage(*cImage->Image(), Start, Length);
        });
    }
}

// Writes the graphic held in FPicture, which LoadDataImage fills, into the box of cLabel. The
// label lends only its position and size; its text is not used.
void TnrwReport::SaveDbImage(TnpqLabel* cLabel) {
    TGraphic* Graphic = FPicture->Graphic();
    if (Graphic == nullptr || Graphic->Empty()) {
        return;
    }
    // Another kind of picture (a JPEG from the cursor) is drawn into a bitmap of its size; asking
    // the picture for its bitmap would replace it with an empty one.
    TBitmap Drawn;
    auto* Bitmap = dynamic_cast<TBitmap*>(Graphic);
    if (Bitmap == nullptr) {
        Drawn.SetSize(Graphic->Width(), Graphic->Height());
        Drawn.Canvas()->Draw(0, 0, Graphic);
        Bitmap = &Drawn;
    }
    // The lambda runs inside WriteBoxRecord, while Drawn still exists, so the captured pointer
    // stays valid for the save.
    WriteBoxRecord(nrwItemImage, cLabel, [Bitmap](TnrwPageStore& S, Int64& Start, Integer& Length) {
        return S.SaveImage(*Bitmap, Start, Length);
    });
}

void TnrwReport::SaveGrafico(TnpqGrafico* cGrafico) {
    if (cGrafico->Chart() != nullptr) {
        WriteBoxRecord(nrwItemGrafico, cGrafico, [cGrafico](TnrwPageStore& S, Int64& Start, Integer& Length) {
            return S.SaveGrafico(*cGrafico->Chart(), Start, Length);
        });
    }
}

// Expands the tokens in the caption, joins the output into one code and puts it on the component
// only for the save. The caption is also the input of the next call, which would otherwise start
// from this record's code.
void TnrwReport::SaveBarCode(TnpqBarcode* cBarCode) {
    TnBarcode* Bar = cBarCode->Barcode();
    if (Preview() == nullptr || Bar == nullptr) {
        return;
    }
    const QString Saved = Bar->Bar_Caption;
    // The item's code comes back however the steps end.
    struct Restore {
        TnBarcode* B;
        // Refers to Saved, which is declared before the guard and therefore destroyed after it.
        const QString& Code;
        ~Restore() { B->Bar_Caption = Code; }
    } Guard{Bar, Saved};
    FInput->Clear();
    FInput->Add(Saved);
    ExecuteTokens(cBarCode->Tokens, cBarCode->TokenCount, cBarCode);
    if (FOutput->Count() == 0) {
        return;
    }
    const bool Sheets = Labels()->Active;
    QString Code;
    // Output lines are joined without a separator: "123" and "456" are encoded as "123456".
    for (Integer I = 0; I < FOutput->Count(); ++I) {
        const QString& Line = FOutput->Strings(I);
        if (!(Sheets && IsBlank(Line))) {
            Code += Line;
        }
    }
    Bar->Bar_Caption = Code;
    WriteBoxRecord(nrwItemBarcode, cBarCode, [Bar](TnrwPageStore& S, Int64& Start, Integer& Length) {
        return S.SaveBarCode(*Bar, Start, Length);
    });
}

void TnrwReport::SaveShape(TnpqShape* cShape) {
    TnrwItemRecord R;
    R.SetItemType(nrwItemShape);
    R.SetShapeTop(Clamp16(Int64(cShape->Top()) + DeltaPoint.Y));
    R.SetShapeLeft(Clamp16(Int64(cShape->Left()) + DeltaPoint.X));
    R.SetShapeRight(Clamp16(Int64(cShape->Left()) + cShape->Width() + DeltaPoint.X));
    R.SetShapeBottom(Clamp16(Int64(cShape->Top()) + cShape->Height() + DeltaPoint.Y));
    const TnpqObjectType Kind = cShape->ObjectType();
    // Only rectangles and circles take their brush along; lines store 0 for its colour and style.
    // A type that is not a rectangle, circle or horizontal line is stored as 'V'.
    const bool Filled = Kind == npqObjectRectangle || Kind == npqObjectCircle;
    R.SetShapeType(Kind == npqObjectRectangle ? u'R' : Kind == npqObjectCircle ? u'C' : Kind == npqObjectHorzLine ? u'H' : u'V');
    R.SetBrushColor(Filled ? Rgb(cShape->Brush()->Color()) : 0);
    R.SetBrushStyle(Filled ? Byte(cShape->Brush()->Style()) : 0);
    R.SetPenColor(Rgb(cShape->Pen()->Color()));
    R.SetPenMode(Byte(cShape->Pen()->Mode()));
    R.SetPenStyle(Byte(cShape->Pen()->Style()));
    R.SetPenWidth(Clamp16(cShape->Pen()->Width()));
    WriteItem(R);
}

// iRight and iBottom are added to iLeft and iTop, so they act as width and height: iLeft 10,
// iRight 50 and DeltaPoint.X 5 give edges at 15 and 65. Type 'L' separates this outline from the
// shapes of SaveShape.
void TnrwReport::SaveBoundary(Integer iLeft, Integer iTop, Integer iRight, Integer iBottom) {
    TnrwItemRecord R;
    R.SetItemType(nrwItemShape);
    R.SetShapeTop(Clamp16(Int64(iTop) + DeltaPoint.Y));
    R.SetShapeLeft(Clamp16(Int64(iLeft) + DeltaPoint.X));
    R.SetShapeRight(Clamp16(Int64(iLeft) + iRight + DeltaPoint.X));
    R.SetShapeBottom(Clamp16(Int64(iTop) + iBottom + DeltaPoint.Y));
    R.SetShapeType(u'L');
    R.SetBrushColor(Rgb(clWhite));
    R.SetBrushStyle(Byte(bsClear));
    R.SetPenColor(Rgb(TColor(12632256)));
    R.SetPenMode(Byte(pmCopy));
    R.SetPenStyle(Byte(psSolid));
    R.SetPenWidth(1);
    WriteItem(R);
}

// Stores the lines of FOutput under one new FRtfIndex. The pieces of a call share that index, so
// they can be put together again in the order written.
void TnrwReport::SaveRichTextLines(bool LastPage) {
    ++FRtfIndex;
    constexpr Integer Piece = 8191;
    const Integer Count = FOutput->Count();
    for (Integer I = 0; I < Count && Preview() != nullptr; ++I) {
        const QString Line = FOutput->Strings(I);
        const Integer Length = static_cast<Integer>(Line.size());
        // A line of up to 8192 characters stays whole. One of 8193 gives (8193 + 8190) / 8191 = 2
        // pieces, of 8191 and 2 characters. An empty line still counts as one piece and gets its
        // record.
        const Integer Pieces = Length <= Piece + 1 ? 1 : (Length + Piece - 1) / Piece;
        for (Integer K = 0; K < Pieces; ++K) {
            const QString Text = Pieces == 1 ? Line : Line.mid(qsizetype(K) * Piece, Piece);
            Int64 Start = 0;
            if (!Preview()->Store().SaveString(Text, Start)) {
                return;
            }
            TnrwItemRecord R;
            R.SetItemType(nrwItemTextRichText);
            R.SetTextRichTextTextStart(Start);
            R.SetTextRichTextTextLength(static_cast<Integer>(Text.size()));
            // Only the final piece of the last line tells the reader the source is complete.
            R.SetTextRichTextlast(I == Count - 1 && K == Pieces - 1 ? 1 : 0);
            R.SetTextRichTextIndex(Clamp16(FRtfIndex));
            R.SetTextRichTextLastPage(LastPage ? 1 : 0);
            if (!WriteItem(R)) {
                return;
            }
        }
    }
    FInput->Clear();
    FInput->Add(QString());
}

// Writes a record even when both strings are empty, with lengths of 0. Both strings must be stored
// first, since the record holds their start positions.
void TnrwReport::SaveCaptionItem() {
    if (Preview() == nullptr) {
        return;
    }
    const QString Separadores = Params() != nullptr ? Params()->SeparadoresCaption() : QString();
    QString Atributos;
    if (FAtributosTokenCount > 0) {
        Atributos = ExecuteAtributos();
    }
    Int64 CaptionStart = 0;
    Int64 AtributosStart = 0;
    TnrwPageStore& Store = Preview()->Store();
    if (!Store.SaveString(Separadores, CaptionStart) || !Store.SaveString(Atributos, AtributosStart)) {
        return;
    }
    TnrwItemRecord R;
    R.SetItemType(nrwItemCaption);
    R.SetCaptionStart(CaptionStart);
    R.SetCaptionLength(static_cast<Integer>(Separadores.size()));
    R.SetAtributosStart(AtributosStart);
    R.SetAtributosLength(static_cast<Integer>(Atributos.size()));
    WriteItem(R);
}

// Unlike the caption, a missing or empty parameter writes nothing, so such a page has no
// certificate record.
void TnrwReport::SaveCertificateItem() {
    if (Preview() == nullptr || Params() == nullptr) {
        return;
    }
    const QString Alias = QStringLiteral("pCertificadosAssinar");
    TnpqParamItem* P = Params()->ParamExists(Alias) ? Params()->ParamUnCheck(Alias) : nullptr;
    if (P == nullptr || P->Value().isEmpty()) {
        return;
    }
    Int64 Start = 0;
    if (!Preview()->Store().SaveString(P->Value(), Start)) {
        return;
    }
    TnrwItemRecord R;
    R.SetItemType(nrwItemCertificateInfo);
    R.SetCertificateStart(Start);
    R.SetCertificateLengt(static_cast<Integer>(P->Value().size()));
    WriteItem(R);
}

// Fills FPicture for SaveDbImage, from the data model in cursor mode and from the field's bytes
// otherwise. The result says whether there is a picture to draw.
bool TnrwReport::LoadDataImage(SmallInt Tab, Integer Fld) {
    if (UseTable() == nrwCursor) {
        TPicture* Image = DataModel() != nullptr ? DataModel()->TabImage(Tab, Fld) : nullptr;
        FPicture->Assign(Image);
        // A picture with no width or no height is reported as absent.
        return Image != nullptr && Image->Width() > 0 && Image->Height() > 0;
    }
    TField* Field = TabField(Tab, Fld);
    QByteArray Bytes = Field->IsNull() ? QByteArray() : Field->AsBytes();
    // A null or empty field returns before FPicture is touched, so it still holds the earlier
    // picture; the caller has to go by the result.
    if (Bytes.isEmpty()) {
        return false;
    }
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::ReadOnly);
    // The format is recognised from the bytes themselves. Content of another format, or content
    // that Qt cannot decode, goes on to the bitmap loader below.
    const QByteArray Format = QImageReader::imageFormat(&Buffer);
    static const QList<QByteArray> Known{"bmp", "png", "jpeg", "gif"};
    if (Known.contains(Format)) {
        QImage Image;
        if (Image.loadFromData(Bytes, Format.constData())) {
            TBitmap B;
            B.AssignImage(Image);
            FPicture->SetBitmap(&B);
            return true;
        }
    }
    TMemoryStream Stream;
    Stream.WriteBuffer(Bytes.constData(), Bytes.size());
    // Writing leaves the position at the end of the stream, so it must go back to 0 before the
    // bitmap is read.
    Stream.SetPosition(0);
    TBitmap B;
    B.LoadFromStream(Stream);
    FPicture->SetBitmap(&B);
    return true;
}
