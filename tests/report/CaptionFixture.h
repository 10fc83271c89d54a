#pragma once
// A report in cursor mode over an in-memory sales table (VENDAS: ID, CLIENTE, DATA, VALOR under
// "#,##0.00", QTD, PESO, OBS a wide memo, FOTO a blob), with the parameter pX and the
// report-variables library of the test helpers (EMPRESA and DATA; each answers
// "<name>:<fim|meio>:<arguments joined by ','>").
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>

#include "TarnexPaths.h"
#include "core/nUtilDll.h"
#include "platform/db/Fields.h"
#include "platform/db/MemTable.h"
#include "query/npqClass/npqParams.h"
#include "report/nrwClass.h"
#include "tests/support/MessageScript.h"
#include "tests/support/ReportCursorModel.h"

namespace captiontest {

inline std::string S(const QString& Text) {
    return Text.toStdString();
}

// Field indexes of VENDAS.
enum : Integer { fID, fCLIENTE, fDATA, fVALOR, fQTD, fPESO, fOBS, fFOTO };

struct TVenda {
    Integer Id;
    QString Cliente;
    TDateTime Data;
    double Valor;
    Integer Qtd;
    QVariant Peso;  // null when invalid
    QVariant Obs;
};

inline std::unique_ptr<TkbmMemTable> NovaVendas() {
    auto T = std::make_unique<TkbmMemTable>();
    T->SetName(QStringLiteral("VENDAS"));
    T->FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
    T->FieldDefs()->Add(QStringLiteral("CLIENTE"), ftString, 40);
    T->FieldDefs()->Add(QStringLiteral("DATA"), ftDate);
    T->FieldDefs()->Add(QStringLiteral("VALOR"), ftFloat);
    T->FieldDefs()->Add(QStringLiteral("QTD"), ftInteger);
    T->FieldDefs()->Add(QStringLiteral("PESO"), ftInteger);
    T->FieldDefs()->Add(QStringLiteral("OBS"), ftWideMemo);
    T->FieldDefs()->Add(QStringLiteral("FOTO"), ftBlob);
    T->CreateTable();
    T->Open();
    dynamic_cast<TNumericField*>(T->Fields()->Fields(fVALOR))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    return T;
}

inline void Adicionar(TDataSet& T, const TVenda& V) {
    T.Append();
    T.Fields()->Fields(fID)->SetAsInteger(V.Id);
    T.Fields()->Fields(fCLIENTE)->SetAsString(V.Cliente);
    T.Fields()->Fields(fDATA)->SetAsDateTime(V.Data);
    T.Fields()->Fields(fVALOR)->SetAsFloat(V.Valor);
    T.Fields()->Fields(fQTD)->SetAsInteger(V.Qtd);
    if (V.Peso.isValid()) {
        T.Fields()->Fields(fPESO)->SetAsInteger(V.Peso.toInt());
    }
    if (V.Obs.isValid()) {
        T.Fields()->Fields(fOBS)->SetAsString(V.Obs.toString());
    }
    T.Post();
}

// A table K of one field F of that type, one record per value.
inline std::unique_ptr<TkbmMemTable> UmCampo(TFieldType Type, const QVariantList& Values, Integer Size = 0) {
    auto T = std::make_unique<TkbmMemTable>();
    T->SetName(QStringLiteral("K"));
    T->FieldDefs()->Add(QStringLiteral("F"), Type, Size);
    T->CreateTable();
    T->Open();
    for (const QVariant& V : Values) {
        T->Append();
        T->Fields()->Fields(0)->SetAsVariant(V);
        T->Post();
    }
    return T;
}

class CaptionFixture : public testutil::TScriptedFixture {
protected:
    std::unique_ptr<TkbmMemTable> Vendas = NovaVendas();
    TMemCursorModel Model;
    std::unique_ptr<TnrwReport> R = std::make_unique<TnrwReport>();

    void SetUp() override {
        nUtilDll::DefinirPastasPlugins({QStringLiteral(TARNEX_TEST_HELPERS_DIR)});
        Model.Tables = {Vendas.get()};
        Model.SetRepVarDllName(QStringLiteral("npq_variaveis.dll"));
        R->SetDataModel(&Model);
        R->SetUseTable(nrwCursor);
        TnpqParamDef P;
        P.Alias = QStringLiteral("pX");
        R->Params()->AddParam(P);
        Adicionar(*Vendas, {1, QStringLiteral("ACME"), rtl::EncodeDate(2024, 3, 5), 1234.56, 2, 12,
                            QStringLiteral("x\r\ny")});
        Adicionar(*Vendas, {2, QStringLiteral("Zé"), rtl::EncodeDate(2024, 1, 2), 10, 3, QVariant(), QVariant()});
        Vendas->First();
    }
    void TearDown() override {
        R.reset();
        nUtilDll::RestaurarPastasPlugins();
        testutil::TScriptedFixture::TearDown();
    }

    void SetParam(const QString& Value) { R->Params()->Params(0)->SetValue(Value); }

    // The text compiled as the lines of Input() and evaluated for the current record (as an
    // item of that kind when given); the output lines joined by "|".
    QString Eval(const QStringList& Lines, TnpqObject* Item = nullptr) {
        R->Input()->Clear();
        R->Input()->AddStrings(Lines);
        TnrwTokenList Tokens;
        const Integer Count = R->ParseTokens(R->Input(), Tokens);
        R->ExecuteTokens(Tokens, Count, Item);
        return Joined();
    }
    QString Eval(const QString& Caption) { return Eval(QStringList{Caption}); }
    QString Joined() const {
        QStringList All;
        for (Integer I = 0; I < R->Output()->Count(); ++I) {
            All << R->Output()->Strings(I);
        }
        return All.isEmpty() ? QStringLiteral("<none>") : All.join(u'|');
    }
};

}  // namespace captiontest
