#pragma once
// Marker files of the switch folder for the runners' tests: internal-use mode and the agenda
// integration, each removed again (with the caches of modes and switches) at the end of scope;
// the running program's module; the launcher's report data model; a notice service holding a
// saved-parameters notice.
#include <QDir>
#include <QFile>
#include <QString>

#include "core/nUtil/Modos.h"
#include "core/nUtil/Produto.h"
#include "core/nUtilConfig.h"
#include "core/nUtilAviso.h"
#include "core/nUtilModulo.h"
#include "platform/classes/StringList.h"
#include "platform/os/Process.h"
#include "query/npqClass/npqModel.h"
#include "queryeditor/npq_DBX.h"
#include "runners/nDMDBXDataModel_U.h"
#include "tests/support/TestUtil.h"

namespace runnerstest {

class TMarcador {
public:
    explicit TMarcador(const QString& ANome) : FCaminho(QDir(rtl::ProgramFolder()).filePath(ANome)) {
        testutil::WriteAll(FCaminho, "");
        Reiniciar();
    }
    ~TMarcador() {
        QFile::remove(FCaminho);
        Reiniciar();
    }
    TMarcador(const TMarcador&) = delete;
    TMarcador& operator=(const TMarcador&) = delete;

    static void Reiniciar() {
        nUtil::ReiniciarModos();
        nUtilConfig::ReiniciarConfig();
    }

private:
    QString FCaminho;
};

// The running program's module (its version information's "Modulo"), the previous program file
// back at the end of scope.
class TModuloPrograma {
public:
    TModuloPrograma() = default;
    ~TModuloPrograma() { nUtil::DefinirArquivoPrograma(FAnterior); }
    TModuloPrograma(const TModuloPrograma&) = delete;
    TModuloPrograma& operator=(const TModuloPrograma&) = delete;

    void Definir(int AOrdinal) {
        const QString Programa = testutil::TempPath(QStringLiteral("prog_rotina_%1").arg(AOrdinal));
        testutil::WriteAll(Programa + QStringLiteral(".versioninfo"),
                           QStringLiteral("[041604E4]\r\nModulo=Modulo%1\r\n")
                               .arg(AOrdinal, 3, 10, QLatin1Char('0'))
                               .toUtf8());
        nUtil::DefinirArquivoPrograma(Programa);
    }

private:
    QString FAnterior = nUtil::ArquivoPrograma();
};

// The report data model the launcher would make, installed for the scope; processes made
// meanwhile read its external variables.
class TModeloVariaveis {
public:
    TModeloVariaveis() { nDMDBXDataModel_U::nDMDBXDataModel = &FModulo; }
    ~TModeloVariaveis() { nDMDBXDataModel_U::nDMDBXDataModel = nullptr; }
    TModeloVariaveis(const TModeloVariaveis&) = delete;
    TModeloVariaveis& operator=(const TModeloVariaveis&) = delete;

    void Variavel(const QString& ANome, const QString& AValor) {
        FModulo.npqDBXDataModel()->ExternalVar()->SetValue(ANome, AValor);
    }

private:
    TnDMDBXDataModel FModulo;
};

// The notice service: the moment-5 notice holds Texto (none while it is empty); notices shown
// are answered with their default button.
class TAvisosTela : public TnUtilAviso {
public:
    TnAvisos PegarAvisos(Int64, QChar AQuando, Integer, Integer, TDateTime, TDateTime) override {
        ++Pedidos;
        return AQuando == u'5' && !Texto.isEmpty() ? TnAvisos{TnAviso{1, Texto, u'5'}} : TnAvisos();
    }
    Integer ShowAvisos(const TnAvisos&, const QStringList&, Integer ABotaoPadrao) override { return ABotaoPadrao; }
    TnValoresAviso PegarValoresDM(TObject*) override { return {12, 3, TDateTime(), TDateTime()}; }
    QString Texto;
    int Pedidos = 0;
};

}  // namespace runnerstest
