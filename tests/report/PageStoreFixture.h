#pragma once
// A preview whose page store is open on page 1 for a report to write into; Itens() ends the page,
// reopens the store and reads the page's item records back.
#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "report/nrwClass.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwPreview.h"

namespace storetest {

class TPaginaStore {
public:
    explicit TPaginaStore(TnrwReport& R) : Report(R) {
        Preview.Store().OnAbrir = nullptr;
        R.SetPreview(&Preview);
        EXPECT_TRUE(Store().BeginTemp(QString(), nrwTempOptional));
        Pagina.SetPageType(nrwPagePage);
        Pagina.SetPageNumber(1);
        EXPECT_TRUE(Store().BeginPage(Pagina));
        R.ResetLastFont();
        R.fItemCount = 0;
    }
    ~TPaginaStore() { Report.SetPreview(nullptr); }
    TPaginaStore(const TPaginaStore&) = delete;
    TPaginaStore& operator=(const TPaginaStore&) = delete;

    TnrwPageStore& Store() { return Preview.Store(); }

    // The records of the page, in writing order (the page is closed by the first call).
    const std::vector<TnrwItemRecord>& Itens() {
        if (Fechada) {
            return Lidos;
        }
        Fechada = true;
        Pagina.SetNumberOfObjects(Report.fItemCount);
        EXPECT_TRUE(Store().EndPage(Pagina));
        TnrwPageRecord G;
        G.SetPageType(nrwPageGlobal);
        G.SetPageCount(1);
        G.SetPixelsPerInch(96);
        G.SetLayoutTechnologyIsChar(nrwtiGrafico);
        EXPECT_TRUE(Store().SaveGlobalData(G));
        EXPECT_TRUE(Store().CloseTemp());
        EXPECT_TRUE(Store().OpenTemp());
        TnrwPageRecord P;
        EXPECT_TRUE(Store().ReadPageData(1, P));
        for (Integer I = 0; I < P.NumberOfObjects(); ++I) {
            TnrwItemRecord Item;
            EXPECT_TRUE(Store().ReadItem(Item));
            Lidos.push_back(Item);
        }
        return Lidos;
    }
    // The records of one kind.
    std::vector<TnrwItemRecord> DoTipo(TnrwItemType Tipo) {
        std::vector<TnrwItemRecord> R;
        for (const TnrwItemRecord& I : Itens()) {
            if (I.ItemType() == Tipo) {
                R.push_back(I);
            }
        }
        return R;
    }
    QString Texto(const TnrwItemRecord& I) {
        Itens();
        return Store().ReadString(I.LabelStart(), I.LabelLength());
    }
    // The texts of the label records, joined by "|".
    QString Textos() {
        QStringList T;
        for (const TnrwItemRecord& I : DoTipo(nrwItemLabel)) {
            T << Texto(I);
        }
        return T.join(u'|');
    }

    TnrwPreview Preview;

private:
    TnrwReport& Report;
    TnrwPageRecord Pagina;
    std::vector<TnrwItemRecord> Lidos;
    bool Fechada = false;
};

}  // namespace storetest
