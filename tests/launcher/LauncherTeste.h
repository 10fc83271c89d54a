#pragma once
// Shared set-up of the launcher tests: the running program's product is "Tarnex", so its files
// are "Tarnex.ini", "Tarnex.Pacotes.ini" and "Tarnex.Conexao.ini" in the program folder; each
// test starts without them, with an empty command line and scripted dialogs.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include "core/nUtil/Produto.h"
#include "core/nUtilCripto.h"
#include "platform/classes/IniFile.h"
#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"

namespace launcherteste {

inline QString Pasta() {
    return rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder());
}

// Writes a settings file of the program folder in Windows-1252, as ini files are read.
inline void Escrever(const QString& Nome, const QString& Texto) {
    testutil::WriteAll(Pasta() + Nome, rtl::codepage::Encode(Texto));
}

class TFixture : public testutil::TScriptedFixture {
protected:
    void SetUp() override {
        rtl::Screen().SetPixelsPerInch(96);
        const QString Programa = testutil::TempPath(QStringLiteral("Pemtor"));
        testutil::WriteAll(Programa + QStringLiteral(".versioninfo"), "[041604E4]\r\nProductName=Tarnex\r\n");
        nUtil::ReiniciarProduto();
        nUtil::DefinirArquivoPrograma(Programa);
        for (const char* Nome : {"Tarnex.ini", "Tarnex.Pacotes.ini", "Tarnex.Conexao.ini"}) {
            QFile::remove(Pasta() + QString::fromLatin1(Nome));
        }
        nUtilCripto::DefinirChaveInterna("chave-de-teste-do-lancador");
        rtl::SetParams({});
    }
    void TearDown() override {
        rtl::ResetParams();
        nUtilCripto::ResetarChaveInterna();
        nUtil::DefinirArquivoPrograma(QString());
        nUtil::ReiniciarProduto();
        testutil::TScriptedFixture::TearDown();
    }

    // "Key=Value" lines of a section of a program-folder ini file, in file order.
    static QStringList Secao(const QString& Arquivo, const QString& Nome) {
        TMemIniFile Ini(Pasta() + Arquivo);
        TStringList L;
        Ini.ReadSectionValues(Nome, L);
        return L.Text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
};

}  // namespace launcherteste
