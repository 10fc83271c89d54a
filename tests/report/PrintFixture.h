#pragma once
// A report in query mode over the VENDAS fixture in embedded Firebird (one database for the
// suite), bound to a preview whose store it prints into; bands and labels are laid out by hand
// and the store is read back page by page after FinishReport.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/db/FDConnection.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqQuery.h"
#include "report/nrwClass.h"
#include "tests/report/VendasScript.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TresBancos.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwPreview.h"

namespace printtest {

inline std::string S(const QString& Text) {
    return Text.toStdString();
}

// Top margin (0.3 inch) and paper height at 96 pixels per inch.
constexpr Integer Margem = 29;
constexpr Integer Altura = 1056;

// The columns of the selection, as its output columns name them.
const QStringList Colunas{"ID", "CLIENTE", "DATA", "VALOR", "QTD", "PESO", "OBS", "FOTO"};

struct TPagina {
    TnrwPageRecord Registro;
    std::vector<TnrwItemRecord> Itens;
    // Label texts as "text@top" in writing order.
    QStringList Textos;
};

// The pages of a store open for reading, in order.
inline std::vector<TPagina> LerPaginas(TnrwPageStore& Store) {
    std::vector<TPagina> Lidas;
    for (Integer N = 1; N <= Store.fPageCount; ++N) {
        TPagina P;
        EXPECT_TRUE(Store.ReadPageData(N, P.Registro));
        for (Integer I = 0; I < P.Registro.NumberOfObjects(); ++I) {
            TnrwItemRecord Item;
            EXPECT_TRUE(Store.ReadItem(Item));
            P.Itens.push_back(Item);
        }
        for (const TnrwItemRecord& Item : P.Itens) {
            if (Item.ItemType() == nrwItemLabel) {
                P.Textos << Store.ReadString(Item.LabelStart(), Item.LabelLength()) + u'@' +
                                QString::number(Item.LabelTop());
            }
        }
        Lidas.push_back(std::move(P));
    }
    return Lidas;
}

class PrintFixture : public testutil::TScriptedFixture {
protected:
    static inline std::unique_ptr<tresbancos::TBancoTeste> Banco;

    static void SetUpTestSuite() {
        Banco = std::make_unique<tresbancos::TBancoTeste>(tresbancos::TBanco::Firebird, QStringLiteral("impressao"));
        Banco->Executar(vendasteste::Statements(QStringLiteral("vendas-firebird.sql")));
    }
    static void TearDownTestSuite() { Banco.reset(); }

    TFDConnection Con;
    TFDQuery Query;
    TnpqModel Model;
    TnrwPreview Preview;
    std::unique_ptr<TnrwReport> R = std::make_unique<TnrwReport>();
    // Bottom of the last band laid out.
    Integer Fundo = Margem;

    void SetUp() override {
        Banco->Configurar(Con);
        Banco->Abrir(Con);
        Query.SetName(QStringLiteral("Main"));
        Query.SetConnection(&Con);
        Ligar();
    }
    // The report bound to the model, the selection and the preview, its columns those of the
    // selection, no band.
    void Ligar() {
        R->SetDataModel(&Model);
        R->SetDataQuery(&Query);
        R->SetPreview(&Preview);
        for (const QString& C : Colunas) {
            ASSERT_GE(R->GetQueries(0)->AddValue(QString(), C, C), 0);
        }
        R->ClearSections(false);
    }
    void TearDown() override {
        R.reset();
        testutil::TScriptedFixture::TearDown();
    }

    // The selection with that condition and order (CLIENTE given by that expression), its value
    // formatted as a run leaves it.
    void Abrir(const QString& Resto, const QString& Cliente = QStringLiteral("CLIENTE")) {
        Query.Close();
        Query.SQL()->SetText(QStringLiteral("select ID, %1 as CLIENTE, DATA, VALOR, QTD, PESO, OBS, FOTO from VENDAS ")
                                 .arg(Cliente) +
                             Resto);
        Query.Open();
        dynamic_cast<TNumericField*>(Query.Fields()->Fields(3))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    }

    // The band of a slot, iHeight pixels below the last one, with a label of that caption
    // filling it (one pixel inside); the label's index, -1 without a caption.
    Integer Faixa(Integer Slot, Integer iHeight, const QString& Legenda = QString(), const QString& Campo = QString()) {
        TnpqSection* S = R->GetSections(Slot);
        S->IsActive = true;
        S->SetGroupField(Campo);
        S->SetPosition(Fundo + iHeight);
        const Integer Topo = Fundo;
        Fundo += iHeight;
        if (Legenda.isEmpty()) {
            return -1;
        }
        return R->AddLabel(QStringLiteral("L%1").arg(Slot), Legenda, true, 10, Topo + 1, iHeight - 2, 400);
    }

    // As a run compiles before printing.
    void Compilar() {
        R->SetupTotalFields();
        ASSERT_TRUE(R->CompileSections());
        R->CompileStrings(true);
        R->SetupTotalValues();
        R->ResetTotalValues(true, 1, 13);
    }

    TnrwPageStore& Store() { return Preview.Store(); }

    // The texts of the labels without their tops.
    static QStringList SemTopo(const QStringList& Textos) {
        QStringList R;
        for (const QString& T : Textos) {
            R << T.section(u'@', 0, -2);
        }
        return R;
    }

    // The pages of the store reopened by FinishReport.
    std::vector<TPagina> Paginas() { return LerPaginas(Store()); }

    // The page loop of a record-driven run: pages until the data ends.
    void Rodar(bool Moldura = true) {
        // A run counts its pages anew unless it continues another's.
        if (!R->IgnorarInicio) {
            R->PageCount = 0;
        }
        R->BeginReport();
        Query.First();
        bool Fim = Query.Eof();
        while (!Fim) {
            R->BeginPage(Moldura);
            R->PrintSection(0);
            R->PrintSection(1);
            bool Pendente = R->PrintPendingMemos();
            bool Impresso = false;
            do {
                if (!Pendente) {
                    for (Integer I = 2; I <= 7 && !R->IsPageEnd; ++I) {
                        R->PrintSection(I);
                    }
                    if (R->IsPageEnd) {
                        break;
                    }
                    R->PrintSection(8);
                    if (R->IsPageEnd) {
                        if (!Impresso) {
                            ADD_FAILURE() << "a detail does not fit an empty page";
                            Query.Last();
                        }
                        break;
                    }
                }
                Impresso = true;
                Query.Next();
                if (Pendente) {
                    Pendente = false;
                    Fim = Query.Eof();
                    if (Fim) {
                        break;
                    }
                } else {
                    for (Integer I = 44; I <= 49 && !R->IsPageEnd; ++I) {
                        R->PrintSection(I);
                    }
                    Fim = Query.Eof();
                }
            } while (!R->IsPageEnd && !Fim);
            R->PrintSection(50);
            R->PrintSection(51);
            R->FinishPage();
            Fim = Fim || Query.Eof();
        }
        R->FinishReport();
    }
};

}  // namespace printtest
