/*
 * Exercises a leak check that records objects of listed classes and writes those still alive to a
 * report in the temporary folder. The tests put a class list beside the program, reset the
 * configuration so it is noticed, start the check, create objects, then ask for the report while
 * those objects still live. The fixed clock makes the report name predictable, and teardown clears
 * the process-wide state the tests share. Two further groups test the parts underneath: the object
 * lifetime hook and the text describing an object's owners.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

#include "core/nUtil/MemoriaCheck.h"
#include "core/nUtil/Modos.h"
#include "core/nUtilConfig.h"
#include "platform/classes/Component.h"
#include "platform/os/Clock.h"
#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"

namespace {

std::string Txt(const QString& S) {
    return S.toStdString();
}

class TMinhaClasse : public TComponent {
public:
    using TComponent::TComponent;
    // The check compares this text with the lines of the class list, ignoring case: "tminhaclasse"
    // in the list selects this class.
    const char* ClassName() const override { return "TMinhaClasse"; }
};

class TOutraClasse : public TComponent {
public:
    using TComponent::TComponent;
    const char* ClassName() const override { return "TOutraClasse"; }
};

QString ListaClasses() {
    return rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) + QStringLiteral("Check.memory");
}

// The suffix is the clock set in SetUp, 2024-05-17 14:03:59, written as 24_05_17_14_03_59; the 125
// milliseconds are dropped. Changing either one means changing both.
QString Relatorio() {
    return nUtil::PegarDirTemp() + QFileInfo(rtl::ParamStr(0)).completeBaseName() +
           QStringLiteral("memoryleaknClass24_05_17_14_03_59.txt");
}

class VerificacaoMemoria : public ::testing::Test {
protected:
    void SetUp() override {
        rtl::SetClock([] { return QDateTime(QDate(2024, 5, 17), QTime(14, 3, 59, 125)); });
        // Removes the folder itself, not just old reports, because one test asserts that the
        // folder is never created.
        QDir(nUtil::PegarDirTemp()).removeRecursively();
        nUtilConfig::ReiniciarConfig();
    }
    void TearDown() override {
        nUtil::FinalizarVerificacaoMemoria();
        nUtil::GanchoLegendaFormularioAtivo.Limpar();
        // The list goes before the configuration is reset, so the next read cannot find it and
        // switch the check on again.
        QFile::remove(ListaClasses());
        nUtilConfig::ReiniciarConfig();
        rtl::SetClock(nullptr);
    }
    // Call this before IniciarVerificacaoMemoria, which installs no hook while the switch is off.
    // It returns void because ASSERT_TRUE needs that.
    static void Ligar(const QByteArray& Classes) {
        QFile Arquivo(ListaClasses());
        ASSERT_TRUE(Arquivo.open(QIODevice::WriteOnly));
        Arquivo.write(Classes);
        Arquivo.close();
        nUtilConfig::ReiniciarConfig();
        ASSERT_TRUE(nUtilConfig::nConfig().CheckMemory());
    }
    // The marker text keeps a missing report apart from one that exists but is empty.
    static QString LerRelatorio() {
        QFile Arquivo(Relatorio());
        return Arquivo.open(QIODevice::ReadOnly) ? rtl::codepage::Decode(Arquivo.readAll())
                                                 : QStringLiteral("<sem arquivo>");
    }
};

// The report: every block is "class: description" CR LF, the stack (nine blanks a line), two
// empty lines; the blocks of the objects still alive, in creation order.
TEST_F(VerificacaoMemoria, ObjectsNeverDestroyedAreWrittenWithOwnersAndStack) {
    Ligar("tminhaclasse\r\n");
    nUtil::GanchoLegendaFormularioAtivo.Definir([] { return QStringLiteral("Principal"); });
    nUtil::IniciarVerificacaoMemoria();

    // C owns B and B owns A, which gives the chain "a->b->c". Neither C nor B is reported, since
    // TComponent is not in the list.
    auto C = std::make_unique<TComponent>();
    C->SetName("c");
    auto* B = new TComponent(C.get());
    B->SetName("b");
    auto* A = new TMinhaClasse(B);
    A->SetName("a");
    delete new TMinhaClasse(B);  // destroyed: not reported
    auto Outra = std::make_unique<TOutraClasse>();
    auto SemDono = std::make_unique<TMinhaClasse>();

    nUtil::GravarObjetosNaoDestruidos();
    const QString Texto = LerRelatorio();
    // Each block ends with the separator, so two blocks split into three pieces, the last one
    // empty.
    const QStringList Blocos = Texto.split(QStringLiteral("\r\n\r\n\r\n"));
    ASSERT_EQ(Blocos.size(), 3) << Txt(Texto);
    EXPECT_TRUE(Blocos[2].isEmpty());
    // The second object has neither name nor owner, so the caption from the hook stands in for the
    // chain.
    const QStringList Esperados = {"TMinhaClasse: a->b->c", "TMinhaClasse: Formulario ativo: Principal"};
    for (int I = 0; I < 2; ++I) {
        const QStringList Linhas = Blocos[I].split(QStringLiteral("\r\n"));
        ASSERT_GE(Linhas.size(), 2) << Txt(Blocos[I]);
        EXPECT_EQ(Txt(Linhas[0]), Txt(Esperados[I]));
        for (int L = 1; L < Linhas.size(); ++L)
            EXPECT_TRUE(Linhas[L].startsWith(QStringLiteral("         ")) && Linhas[L].size() > 9)
                << Txt(Linhas[L]);
        EXPECT_TRUE(Blocos[I].contains("ObjectsNeverDestroyedAreWrittenWithOwnersAndStack"))
            << Txt(Blocos[I]);
    }
    // Outra is still alive here but its class is not listed.
    EXPECT_FALSE(Texto.contains("TOutraClasse"));
}

TEST_F(VerificacaoMemoria, RegisteredByTheCallerOnceUntilDestroyed) {
    Ligar("TMinhaClasse\r\nTOutraClasse\r\n");
    nUtil::IniciarVerificacaoMemoria();
    TComponent Dono;
    Dono.SetName("Dono");
    auto* Objeto = new TMinhaClasse(&Dono);
    Objeto->SetName("Filho");
    // The first explicit call is accepted and a repeat raises EListError; the report still holds
    // one block for the object.
    nUtil::RegistrarObjetoCriado(Objeto);
    EXPECT_THROW(nUtil::RegistrarObjetoCriado(Objeto), EListError);
    TOutraClasse Outra;
    nUtil::RegistrarObjetoCriado(&Outra);
    // Outra is in scope until the test ends, so only this call keeps it out of the report.
    nUtil::RegistrarObjetoDestruido(&Outra);
    nUtil::RegistrarObjetoCriado(nullptr);

    nUtil::GravarObjetosNaoDestruidos();
    const QString Texto = LerRelatorio();
    EXPECT_TRUE(Texto.startsWith("TMinhaClasse: Filho->Dono\r\n         ")) << Txt(Texto);
    EXPECT_EQ(Texto.count("TMinhaClasse:"), 1) << Txt(Texto);
    EXPECT_FALSE(Texto.contains("TOutraClasse")) << Txt(Texto);
}

TEST_F(VerificacaoMemoria, SwitchOffReadsRecordsAndWritesNothing) {
    nUtil::IniciarVerificacaoMemoria();
    // The setter returns the hook it replaces, so null shows that starting the check installed
    // none.
    EXPECT_EQ(rtl::SetObjectLifetimeHook(nullptr), nullptr);  // nothing is watched
    TMinhaClasse Objeto;
    EXPECT_NO_THROW(nUtil::RegistrarObjetoCriado(&Objeto));
    nUtil::GravarObjetosNaoDestruidos();
    EXPECT_FALSE(QFileInfo::exists(Relatorio()));
    EXPECT_FALSE(QFileInfo::exists(nUtil::PegarDirTemp()));
}

TEST_F(VerificacaoMemoria, AnOversizedClassListFailsOnceAndRecordsNothing) {
    QByteArray Grande = "TMinhaClasse\r\n";
    // With the first line's 14 bytes the list reaches 1,048,590 bytes, which is refused.
    Grande += QByteArray(1024 * 1024, 'x');
    Ligar(Grande);
    nUtil::IniciarVerificacaoMemoria();
    TMinhaClasse Objeto;
    // Neither starting the check nor constructing the object throws; the error surfaces at the
    // first explicit registration, and the second is silent.
    EXPECT_THROW(nUtil::RegistrarObjetoCriado(&Objeto), EFOpenError);
    EXPECT_NO_THROW(nUtil::RegistrarObjetoCriado(&Objeto));
    nUtil::GravarObjetosNaoDestruidos();
    // An empty text means the report was created without blocks; a missing file would give the
    // marker.
    EXPECT_EQ(Txt(LerRelatorio()), "");
}

// The platform's lifetime hook sees every TObject, copies included, on its own thread only when
// installed.
std::vector<std::pair<TObject*, bool>>* Vistos = nullptr;
void Anotar(TObject* Objeto, bool Criado) noexcept {
    Vistos->emplace_back(Objeto, Criado);
}

TEST(GanchoVidaObjetos, SeesConstructionCopyAndDestruction) {
    std::vector<std::pair<TObject*, bool>> Lista;
    // The hook writes through this pointer, so it must be set before the hook is installed.
    Vistos = &Lista;
    ASSERT_EQ(rtl::SetObjectLifetimeHook(&Anotar), nullptr);
    TObject* Primeiro = nullptr;
    TObject* Copia = nullptr;
    {
        TObject A;
        TObject B(A);
        Primeiro = &A;
        Copia = &B;
    }
    rtl::SetObjectLifetimeHook(nullptr);
    // Built after the hook is removed, so it must not appear in the list.
    TObject Depois;
    // Locals are destroyed in reverse order, so the copy goes first. The saved addresses are only
    // compared, never followed.
    const std::vector<std::pair<TObject*, bool>> Esperado = {
        {Primeiro, true}, {Copia, true}, {Copia, false}, {Primeiro, false}};
    EXPECT_EQ(Lista, Esperado);
}

TEST(DescreverDonos, ChainOfComponentNames) {
    TObject Simples;
    EXPECT_EQ(Txt(nUtil::DescreverDonos(nullptr)), "");
    EXPECT_EQ(Txt(nUtil::DescreverDonos(&Simples)), "");
    TComponent Raiz;
    Raiz.SetName("frmPrincipal");
    auto* Meio = new TComponent(&Raiz);
    auto* Folha = new TComponent(Meio);
    Folha->SetName("edtNome");
    EXPECT_EQ(Txt(nUtil::DescreverDonos(&Raiz)), "frmPrincipal");
    // Meio has no name but keeps its place in the chain, hence the two arrows in a row.
    EXPECT_EQ(Txt(nUtil::DescreverDonos(Folha)), "edtNome->->frmPrincipal");
}

}  // namespace
