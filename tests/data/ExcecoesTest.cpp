// Field and link exceptions, and the report of the exception being handled.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <stdexcept>

#include "core/nUtil/Ganchos.h"
#include "core/nUtil/Modos.h"
#include "core/nUtilArquivo/Suporte.h"
#include "core/nUtilConfig.h"
#include "data/errors/nExcecoes.h"
#include "data/errors/nUtilException.h"
#include "platform/classes/Component.h"
#include "platform/db/DBClient.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/os/Process.h"
#include "tests/support/TestUtil.h"

namespace {

std::string Txt(const QString& S) {
    return S.toStdString();
}

// Closes a stack list as well as opening it. When there is no stack to show it stands alone, once
// and without a line break.
const QString MarcaPilha = QStringLiteral("----- StackList ------");

// Reports name a module without its folder, so the path in argument zero is cut down to the file
// name.
QString Programa() {
    return QFileInfo(rtl::ParamStr(0)).fileName();
}

// ---- EnLink ---------------------------------------------------------------------------------------

// Internal-use mode on or off for one test.
class ModoUsoInterno {
public:
    // The mode is driven by a marker file in the program's folder. With false nothing is written
    // or removed, so the expectation also catches a mode left on before the test.
    explicit ModoUsoInterno(bool Ligado) {
        if (Ligado)
            testutil::WriteAll(Marca(), "");
        // Comes after the marker is written, so that the next question about the mode is answered
        // from the new state.
        Reiniciar();
        EXPECT_EQ(nUtil::EhUsoInterno(), Ligado);
    }
    // Removes the marker before the reset; the other order could let the old mode be picked up
    // again. With the mode off there is no file, and the failed removal is ignored.
    ~ModoUsoInterno() {
        QFile::remove(Marca());
        Reiniciar();
    }

private:
    static QString Marca() { return QDir(rtl::ProgramFolder()).filePath(QStringLiteral("uso.interno")); }
    static void Reiniciar() {
        nUtil::ReiniciarModos();
        nUtilConfig::ReiniciarConfig();
    }
};

TEST(EnLink, ThrowStatementsChainKeysAndSuggestions) {
    try {
        // The static type of the whole expression decides what is thrown. The chained setters must
        // therefore hand back the derived class: a base reference would slice the object to
        // EnLink, and the dynamic_cast below would fail.
        throw EnLinkDM(QStringLiteral("Cliente bloqueado."), QStringLiteral("TDMCliente"))
            .Filtrar(QStringLiteral("CODIGO"), 12)
            .Sugerir(QStringLiteral("NOME;UF"), QVariantList{QStringLiteral("Ana"), QStringLiteral("SP")});
    } catch (const EnLink& E) {
        EXPECT_STREQ(E.ClassName(), "EnLinkDM");
        EXPECT_EQ(E.Message(), QStringLiteral("Cliente bloqueado."));
        EXPECT_EQ(E.ClassLink(), QStringLiteral("TDMCliente"));
        // Without arguments the same name reads the keys back instead of setting them.
        EXPECT_EQ(E.Filtrar()->KeyFields(), QStringLiteral("CODIGO"));
        EXPECT_EQ(E.Filtrar()->KeyValues(), QVariant(12));
        const auto& DM = dynamic_cast<const EnLinkDM&>(E);
        EXPECT_EQ(DM.Sugerir()->KeyFields(), QStringLiteral("NOME;UF"));
        // Several key fields are joined by semicolons and matched by a list, so NOME;UF needs two
        // values, while the single CODIGO above carries a plain 12.
        EXPECT_EQ(DM.Sugerir()->KeyValues().toList().size(), 2);
    }
    try {
        throw EnLinkDP(QStringLiteral("Rode o fechamento."), QStringLiteral("TPrcFechamento"))
            .Filtrar(QStringLiteral("MES"), 3);
    } catch (const EnLinkDP& E) {
        EXPECT_EQ(E.ClassLink(), QStringLiteral("TPrcFechamento"));
        EXPECT_EQ(E.Filtrar()->KeyFields(), QStringLiteral("MES"));
        EXPECT_EQ(E.Filtrar()->KeyValues(), QVariant(3));
    }
    // A new link has no keys; a copy owns copies of them.
    EnLinkDM Original(QStringLiteral("m"));
    EXPECT_TRUE(Original.ClassLink().isEmpty());
    EXPECT_TRUE(Original.Filtrar()->KeyFields().isEmpty());
    EXPECT_TRUE(Original.Sugerir()->KeyValues().isNull());
    Original.Filtrar(QStringLiteral("A"), 1).Sugerir(QStringLiteral("B"), 2);
    EnLinkDM Copia(Original);
    // Changes the original after the copy was taken. If both shared their keys, the copy would now
    // show X and 8 instead of A and 2.
    Original.Filtrar(QStringLiteral("X"), 9).Sugerir(QStringLiteral("Y"), 8);
    EXPECT_NE(Copia.Filtrar(), Original.Filtrar());
    EXPECT_EQ(Copia.Filtrar()->KeyFields(), QStringLiteral("A"));
    EXPECT_EQ(Copia.Sugerir()->KeyValues(), QVariant(2));
}

TEST(EnLink, InInternalUseModeOnlyTheSpecificClassesAreCreated) {
    {
        // Has a scope of its own, so its destructor has reset the mode before the next guard turns
        // it on.
        const ModoUsoInterno Modo(false);
        EXPECT_EQ(EnLink(QStringLiteral("genérico")).Message(), QStringLiteral("genérico"));
    }
    const ModoUsoInterno Modo(true);
    try {
        EnLink E(QStringLiteral("genérico"));
        ADD_FAILURE() << "created";
    } catch (const EnLink&) {
        // This handler stands before the general one, so that a link error raised by the
        // constructor is told apart from the plain Exception expected here.
        ADD_FAILURE() << "raised itself";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Favor utilizar as classes específicas EnLinkDM ou EnLinkDP!"));
    }
    // The guard is still alive, so both specific classes are created with the mode on.
    EXPECT_NO_THROW(EnLinkDM(QStringLiteral("m")));
    EXPECT_NO_THROW(EnLinkDP(QStringLiteral("m"), QStringLiteral("P")));
}

// ---- EnField --------------------------------------------------------------------------------------

class CampoComControle : public ::testing::Test {
protected:
    // Builds the chain from dataset to source to link before the field is looked up. Definitions
    // come before CreateDataSet, because the field is found by name only once it exists.
    void SetUp() override {
        Dados.FieldDefs()->Add(QStringLiteral("CPF"), ftString, 14);
        Dados.CreateDataSet();
        Fonte.SetDataSet(&Dados);
        Link.SetDataSource(&Fonte);
        Link.SetFieldName(QStringLiteral("CPF"));
        // Counts before it throws, so a failing call is counted too and the tests can tell a
        // swallowed failure from a call that was never made.
        Link.OnFocusControl = [this](TObject*) {
            ++Focos;
            if (Falhar)
                throw std::runtime_error("controle destruído");
        };
        Campo = Dados.FieldByName(QStringLiteral("CPF"));
    }
    // Members are destroyed in reverse order, so the link goes before the source and the source
    // before the dataset it points to.
    TClientDataSet Dados;
    TDataSource Fonte;
    TFieldDataLink Link;
    // Borrowed from Dados, not owned by the fixture.
    TField* Campo = nullptr;
    int Focos = 0;
    bool Falhar = false;
};

TEST_F(CampoComControle, CreatingTheErrorFocusesTheFieldsControlAndSwallowsItsFailure) {
    const EnField E(Campo, QStringLiteral("CPF inválido."));
    EXPECT_EQ(Focos, 1);
    EXPECT_EQ(E.Field(), Campo);
    EXPECT_EQ(E.Message(), QStringLiteral("CPF inválido."));
    // From here the focus handler throws a standard exception while the error is being built; the
    // error must still come out complete, with its message formatted.
    Falhar = true;
    const EnField Formatada = EnField::CreateFmt(Campo, QStringLiteral("%s tem %d dígitos"), {QStringLiteral("CPF"), 11});
    EXPECT_EQ(Focos, 2);
    EXPECT_EQ(Formatada.Message(), QStringLiteral("CPF tem 11 dígitos"));
    // A null field is accepted and given back as null.
    EXPECT_EQ(EnField(nullptr, QStringLiteral("sem campo")).Field(), nullptr);
}

// ---- The exception report -------------------------------------------------------------------------

__attribute__((noinline)) void FalharNoBanco() {
    // The spaces around the text show that the report trims messages. Keeping the function out of
    // line gives it a frame of its own, whose name is looked for in the stack.
    throw EDatabaseError(QStringLiteral("  falhou  "));
}

TEST(DescreverUltimaExcecao, DescribesThePlatformExceptionBeingHandled) {
    // Outside a handler there is nothing to describe, so the report is empty while the stack list
    // still holds its marker.
    EXPECT_EQ(nUtilException::DescreverUltimaExcecao(), QString());
    QString Lista;
    nUtilException::PegarStackList(Lista);
    EXPECT_EQ(Lista, MarcaPilha);
    QString Relatorio;
    try {
        FalharNoBanco();
    } catch (const Exception&) {
        // Both calls have to be made inside the handler, since the exception is no longer current
        // once it ends.
        Relatorio = nUtilException::DescreverUltimaExcecao();
        nUtilException::PegarStackList(Lista);
    }
    const QStringList Linhas = Relatorio.split(QStringLiteral("\r\n"));
    // Guards the indexing below. Eight is the least possible: title, address, type, module,
    // message, opening marker, one frame and closing marker.
    ASSERT_GE(Linhas.size(), 8) << Txt(Relatorio);
    EXPECT_EQ(Linhas[0], QStringLiteral("Última exceção:"));
    EXPECT_TRUE(Linhas[1].startsWith(QStringLiteral("--Error address: "))) << Txt(Linhas[1]);
    // The prefix takes 17 characters and the address 16, the full width of 64 bits in hexadecimal.
    EXPECT_EQ(Linhas[1].size(), 17 + 16) << Txt(Linhas[1]);
    EXPECT_EQ(Linhas[2], QStringLiteral("--Error Type: EDatabaseError"));
    EXPECT_EQ(Linhas[3], QStringLiteral("--Exception in module %1.").arg(Programa()));
    EXPECT_EQ(Linhas[4], QStringLiteral("falhou"));
    EXPECT_EQ(Linhas[5], MarcaPilha);
    EXPECT_EQ(Linhas.last(), MarcaPilha);
    EXPECT_TRUE(Relatorio.contains(QStringLiteral("FalharNoBanco"))) << Txt(Relatorio);
    EXPECT_TRUE(Relatorio.endsWith(Lista)) << Txt(Lista);
    EXPECT_TRUE(Lista.startsWith(MarcaPilha + QStringLiteral("\r\n"))) << Txt(Lista);
}

TEST(DescreverUltimaExcecao, OtherExceptionsHaveNoAddressNorStack) {
    QString Relatorio;
    try {
        throw std::runtime_error("fora da plataforma");
    } catch (...) {
        Relatorio = nUtilException::DescreverUltimaExcecao();
    }
    // The address line is missing and the marker appears once, with no frames. The module named is
    // the program itself.
    EXPECT_EQ(Relatorio, QStringLiteral("Última exceção:\r\n--Error Type: std::runtime_error\r\n--Exception in module "
                                        "%1.\r\nfora da plataforma\r\n")
                             .arg(Programa()) +
                             MarcaPilha);
    try {
        // A thrown value need not be a class: its type is still named. Only the start is checked
        // here.
        throw 42;
    } catch (...) {
        Relatorio = nUtilException::DescreverUltimaExcecao();
    }
    EXPECT_TRUE(Relatorio.startsWith(QStringLiteral("Última exceção:\r\n--Error Type: int\r\n"))) << Txt(Relatorio);
}

// A field error adds the field's description; a failure while writing ends the report.
TEST(DescreverUltimaExcecao, FieldErrorsAddTheFieldAndFailuresEndTheReport) {
    // Clears the hook on any way out of the test, so that later reports don't call these lambdas.
    struct TRestaurar {
        ~TRestaurar() { nUtilArquivo::GanchoPegarInfoComponente.Limpar(); }
    } Restaurar;
    TStringField Campo;
    Campo.SetName(QStringLiteral("CampoCPF"));
    // Throws and describes afresh on each call, so one lambda serves both hooks and can be run
    // again for the failure text.
    const auto Relatar = [&] {
        try {
            throw EnField(&Campo, QStringLiteral("CPF inválido."));
        } catch (...) {
            return nUtilException::DescreverUltimaExcecao();
        }
    };
    // The hook receives the field itself as a component. Its text goes between the message and the
    // stack marker.
    nUtilArquivo::GanchoPegarInfoComponente.Definir(
        [](TComponent* C) { return QStringLiteral("Componente: ") + C->Name(); });
    EXPECT_TRUE(Relatar().contains(
        QStringLiteral(".\r\nCPF inválido.\r\nComponente: CampoCPF\r\n") + MarcaPilha)) << Txt(Relatar());
    // The return type is spelled out because a body that only throws would be deduced as void. The
    // error line directly follows the type, so the module, message and stack lines are all absent
    // once the hook fails.
    nUtilArquivo::GanchoPegarInfoComponente.Definir([](TComponent*) -> QString { throw Exception(QStringLiteral("sem info")); });
    const QString Relatorio = Relatar();
    EXPECT_TRUE(Relatorio.endsWith(QStringLiteral("--Error Type: EnField\r\n--Erro: sem info"))) << Txt(Relatorio);
}

TEST(DescreverUltimaExcecao, FillsCoresHooksAtTheDataLibrarysStart) {
    // The suite runs with the data library started (nData::Inicializar).
    ASSERT_TRUE(nUtil::GanchoDescreverUltimaExcecao.Atribuido());
    QString Relatorio, Lista, Esperado;
    try {
        FalharNoBanco();
    } catch (...) {
        // The hooks fill their argument instead of returning a text. They run in the same handler
        // as the direct call, so all three describe one exception.
        nUtil::GanchoDescreverUltimaExcecao(Relatorio);
        nUtil::GanchoPegarStackList(Lista);
        Esperado = nUtilException::DescreverUltimaExcecao();
    }
    EXPECT_EQ(Relatorio, Esperado);
    EXPECT_TRUE(Relatorio.endsWith(Lista));
    EXPECT_TRUE(Lista.contains(QStringLiteral("FalharNoBanco")));
    nUtilException::RemoverGanchos();
    EXPECT_FALSE(nUtil::GanchoDescreverUltimaExcecao.Atribuido());
    EXPECT_FALSE(nUtil::GanchoPegarStackList.Atribuido());
    // Puts the hooks back for the tests that run later. The checks above are non-fatal, so this
    // line is reached even when they fail.
    nUtilException::InstalarGanchos();
}

TEST(PegarModuloEndereco, RelativeToTheModuleHoldingTheAddress) {
    QString Modulo;
    const void* Local = reinterpret_cast<const void*>(&FalharNoBanco);
    const quintptr Relativo = nUtilException::PegarModuloEndereco(Local, Modulo);
    EXPECT_EQ(Modulo, Programa());
    EXPECT_GT(Relativo, 0u);
    // An offset from the module's start must be smaller than the absolute address it came from.
    EXPECT_LT(Relativo, reinterpret_cast<quintptr>(Local));
    // A function of a shared library must name that library and not the program. Only the start is
    // compared, as the file name goes on with a version.
    nUtilException::PegarModuloEndereco(reinterpret_cast<const void*>(&qVersion), Modulo);
    EXPECT_TRUE(Modulo.startsWith(QStringLiteral("libQt6Core.so"))) << Txt(Modulo);
    // Modulo still holds the library's name here, so the next check proves that a null address
    // overwrites it with the program's.
    EXPECT_EQ(nUtilException::PegarModuloEndereco(nullptr, Modulo), 0u);
    EXPECT_EQ(Modulo, Programa());
}

}  // namespace
