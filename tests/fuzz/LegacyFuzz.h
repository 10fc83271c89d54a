#pragma once
// What the fuzz targets of the legacy report readers share: start-up in a folder of their own
// (image names of the files are looked up there), the data model the files name, and the check
// that a report stays usable after a reading.
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

#include "query/npqClass/npqModel.h"
#include "report/nrwClass.h"
#include "tests/fuzz/FuzzDialogos.h"

namespace legacyfuzz {

inline const QString& Folder() {
    static QTemporaryDir Dir;
    static const QString Path = Dir.path();
    return Path;
}

inline int Iniciar(int* Argc, char*** Argv) {
    fuzzdialogos::Iniciar(Argc, Argv);
    QDir::setCurrent(Folder());
    return 0;
}

// Tables CLIENTE_TAB "CLIENTE" (CODIGO, NOME) and VENDAS "VENDA" (CLIENTE_ID "Cliente"), as in
// the fixtures.
inline TnpqModel& Model() {
    static TnpqModel* M = [] {
        auto* Made = new TnpqModel();
        TnpqTable* Cliente = Made->Tables(
            Made->CreateTable(QStringLiteral("BASE"), QStringLiteral("CLIENTE_TAB"), QStringLiteral("CLIENTE")));
        Cliente->CreateField(QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), ftInteger, 4);
        Cliente->CreateField(QStringLiteral("NOME"), QStringLiteral("NOME"), ftString, 40);
        TnpqTable* Venda =
            Made->Tables(Made->CreateTable(QStringLiteral("BASE"), QStringLiteral("VENDAS"), QStringLiteral("VENDA")));
        Venda->CreateField(QStringLiteral("CLIENTE_ID"), QStringLiteral("Cliente"), ftInteger, 4);
        return Made;
    }();
    return *M;
}

// Its sections compile, and it saves as a report text that reads back. (Whether the text then
// stays the same is the report text's own fuzz target: its margin rule looks for words that a
// legacy file may put into names.)
inline void CheckUsable(TnrwReport& Report) {
    Report.CompileSections();
    if (!Report.SaveFileItems()) {
        std::abort();
    }
    TnrwReport Again;
    Again.SetDataModel(&Model());
    Again.FileItems.Assign(&Report.FileItems);
    if (!Again.OpenFileItems(QStringLiteral("Fuzz.nrw"), false)) {
        std::abort();
    }
}

}  // namespace legacyfuzz
