#pragma once
// The listing of the report benchmarks: margins 0, Letter; page header 40 ("Vendas"), a detail
// of 16 with ID, CLIENTE and VALOR (62 a page) and a page footer of 20 with the page number
// (with "@PAGECOUNT" when PageCount is set). The report's own parameter dialog is off. Its data
// in memory: VENDAS with Records rows (ID 1.., CLIENTE of 97 customers, VALOR).
#include <QString>

#include "platform/db/Fields.h"
#include "platform/db/MemTable.h"
#include "report/nrwClass.h"

namespace tarnexbench {

inline void LayoutListagemVendas(TnrwReport& R, bool PageCount) {
    for (const auto Margin : {&TnpqPage::SetMarginTop, &TnpqPage::SetMarginBottom, &TnpqPage::SetMarginLeft,
                              &TnpqPage::SetMarginRight}) {
        (R.Page()->*Margin)(0);
    }
    R.ClearSections(false);
    const auto Band = [&R](Integer Slot, Integer Position) {
        TnpqSection* S = R.GetSections(Slot);
        S->IsActive = true;
        S->SetPosition(Position);
    };
    Band(1, 40);
    R.AddLabel(QStringLiteral("Titulo"), QStringLiteral("Vendas"), true, 10, 10, 20, 300);
    Band(8, 56);
    R.AddLabel(QStringLiteral("Id"), QStringLiteral("[ID]"), true, 10, 41, 14, 60);
    R.AddLabel(QStringLiteral("Cliente"), QStringLiteral("[CLIENTE]"), true, 80, 41, 14, 300);
    R.AddLabel(QStringLiteral("Valor"), QStringLiteral("[VALOR]"), true, 400, 41, 14, 120);
    Band(50, 76);
    R.AddLabel(QStringLiteral("Pagina"),
               PageCount ? QStringLiteral("Página @PAGENO de @PAGECOUNT") : QStringLiteral("Página @PAGENO"), true, 10,
               58, 16, 300);
    R.SetDisplayParams(false);
}

inline void PreencherVendas(TkbmMemTable& Table, Integer Records) {
    Table.SetName(QStringLiteral("VENDAS"));
    Table.FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
    Table.FieldDefs()->Add(QStringLiteral("CLIENTE"), ftString, 40);
    Table.FieldDefs()->Add(QStringLiteral("VALOR"), ftFloat);
    Table.CreateTable();
    Table.Open();
    for (Integer I = 1; I <= Records; ++I) {
        Table.Append();
        Table.Fields()->Fields(0)->SetAsInteger(I);
        Table.Fields()->Fields(1)->SetAsString(QStringLiteral("Cliente %1").arg(I % 97));
        Table.Fields()->Fields(2)->SetAsFloat(I * 1.25);
        Table.Post();
    }
}

}  // namespace tarnexbench
