#pragma once
// Writes a report into a page store the way the report engine does: pages of font, label,
// caption and other items, then record 0. Shared by the viewer's tests and benchmarks.
//
//   testutil::TPageStoreWriter W(Store);
//   W.Begin();
//   W.StartPage();
//   W.Font("Arial", 10);
//   W.Label("Total", 40, 32, 400, 52);
//   W.EndPage();
//   W.Finish();            // record 0, CloseTemp, OpenTemp
//   if (!W.Ok()) ...       // a store call answered False
#include <QString>

#include "platform/rtl/Types.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwRecords.h"

namespace testutil {

// Record 0 of a report: paper, resolution and layout.
struct TReportHeader {
    TnpqPageSize PaperType = npqPageA4;
    float PaperWidth = 8.27f;
    float PaperHeight = 11.69f;
    Byte Orientation = 0;
    SmallInt PixelsPerInch = 96;
    TnrwTipoImpressao Layout = nrwtiIndepende;
};

class TPageStoreWriter {
public:
    explicit TPageStoreWriter(TnrwPageStore& Store) : FStore(Store) {}

    bool Ok() const { return FOk; }
    Integer Pages() const { return FPages; }
    TnrwPageStore& Store() const { return FStore; }

    // A new store.
    bool Begin() { return Check(FStore.BeginTemp(QString(), nrwTempOptional)); }

    void StartPage(Double GridX = 8, Double GridY = 16) {
        FPage.Clear();
        FPage.SetPageType(nrwPagePage);
        FPage.SetPageNumber(++FPages);
        FPage.SetGridX(GridX);
        FPage.SetGridY(GridY);
        FItems = 0;
        Check(FStore.BeginPage(FPage));
    }

    void EndPage() {
        FPage.SetNumberOfObjects(FItems);
        Check(FStore.EndPage(FPage));
    }

    // A text in part 3: its start (-1 after a failure).
    Int64 Text(const QString& Value) {
        Int64 Start = -1;
        Check(FStore.SaveString(Value, Start));
        return Start;
    }

    // Any item record, as prepared.
    void Item(const TnrwItemRecord& Record) {
        Check(FStore.SaveItem(Record));
        ++FItems;
    }

    // Name "" keeps the previous font item's name. Style bits: 1 bold, 2 italic, 4 underline,
    // 8 strike-out.
    void Font(const QString& Name, SmallInt Size, Byte Style = 0, Integer Color = 0) {
        TnrwItemRecord I;
        I.SetItemType(nrwItemFont);
        I.SetFontSize(Size);
        I.SetFontStyle(Style);
        I.SetFontColor(Color);
        if (!Name.isEmpty()) {
            I.SetFontStart(Text(Name));
            I.SetFontLength(static_cast<Integer>(Name.size()));
        }
        Item(I);
    }

    void Label(const QString& Value, SmallInt Left, SmallInt Top, SmallInt Right, SmallInt Bottom,
               Byte Alignment = 0, Byte LineWrap = 0, Integer Background = 0xFFFFFF) {
        TnrwItemRecord I;
        I.SetItemType(nrwItemLabel);
        I.SetLabelLeft(Left);
        I.SetLabelTop(Top);
        I.SetLabelRight(Right);
        I.SetLabelBottom(Bottom);
        I.SetAlignment(Alignment);
        I.SetLineWrap(LineWrap);
        I.SetBackgroundColor(Background);
        I.SetLabelStart(Text(Value));
        I.SetLabelLength(static_cast<Integer>(Value.size()));
        Item(I);
    }

    void Caption(const QString& Separador, const QString& Atributos) {
        TnrwItemRecord I;
        I.SetItemType(nrwItemCaption);
        I.SetCaptionStart(Text(Separador));
        I.SetCaptionLength(static_cast<Integer>(Separador.size()));
        I.SetAtributosStart(Text(Atributos));
        I.SetAtributosLength(static_cast<Integer>(Atributos.size()));
        Item(I);
    }

    // Record 0 and the store closed; Reopen opens it for reading (and the store's OnAbrir).
    void Finish(const TReportHeader& Header = {}, bool Reopen = true) {
        TnrwPageRecord G;
        G.SetPageType(nrwPageGlobal);
        G.SetPaperType(Header.PaperType);
        G.SetPaperWidth(Header.PaperWidth);
        G.SetPaperHeight(Header.PaperHeight);
        G.SetPaperOrientation(Header.Orientation);
        G.SetPageCount(FPages);
        G.SetPixelsPerInch(Header.PixelsPerInch);
        G.SetLayoutTechnologyIsChar(Header.Layout);
        Check(FStore.SaveGlobalData(G));
        Check(FStore.CloseTemp());
        if (Reopen)
            Check(FStore.OpenTemp());
    }

private:
    bool Check(bool Result) {
        FOk = FOk && Result;
        return Result;
    }

    TnrwPageStore& FStore;
    TnrwPageRecord FPage;
    Integer FPages = 0;
    Integer FItems = 0;
    bool FOk = true;
};

}  // namespace testutil
