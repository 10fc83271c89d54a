// Plug-in libraries: loading a class through "GetClass" from the plug-in folders only, and the
// exports listed from the file's dynamic symbol table.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <algorithm>
#include <memory>

#include "TarnexPaths.h"
#include "core/nUtilDll.h"
#include "platform/classes/Component.h"
#include "platform/classes/StringList.h"
#include "platform/os/Process.h"

namespace {

const QString Ajudantes = QStringLiteral(TARNEX_TEST_HELPERS_DIR);

QByteArray Ler(const QString& Arquivo) {
    QFile F(Arquivo);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

void Escrever(const QString& Arquivo, const QByteArray& Bytes) {
    QFile F(Arquivo);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate)) << Arquivo.toStdString();
    ASSERT_EQ(F.write(Bytes), Bytes.size());
}

QStringList Exportacoes(const QString& Dll) {
    TStringList Lista;
    Lista.Add(QStringLiteral("resto de antes"));
    nUtilDll::ListarExportacoesDll(Dll, Lista);
    return Lista.ToStringList();
}

bool OrdenadaSemRepeticao(const QStringList& Nomes) {
    for (qsizetype I = 1; I < Nomes.size(); ++I) {
        if (!(Nomes[I - 1].toLatin1() < Nomes[I].toLatin1()))
            return false;
    }
    return true;
}

// Plug-in folders: the helpers' folder; a private folder for copies and other files.
class nUtilDllFixture : public ::testing::Test {
protected:
    void SetUp() override {
        FDir = QDir::cleanPath(qEnvironmentVariable("TMPDIR")) + "/dll_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        QDir(FDir).removeRecursively();
        QDir().mkpath(FDir);
        nUtilDll::DefinirPastasPlugins({Ajudantes});
    }
    void TearDown() override {
        nUtilDll::RestaurarPastasPlugins();
        QDir(FDir).removeRecursively();
    }
    QString Nome(const QString& Relativo) const { return FDir + "/" + Relativo; }
    QString FDir;
};

using CarregarClasseDll = nUtilDllFixture;

TEST_F(CarregarClasseDll, StoredNamesMapToTheLibraryAndItsClassIsUsable) {
    // A stored Windows name, the bare stem and the file's own name reach the same library.
    for (const QString Dll : {"dll_classe.dll", "dll_classe.DLL", "dll_classe", "libdll_classe.so"}) {
        SCOPED_TRACE(Dll.toStdString());
        nUtilDll::THandleDll Handle = 0;
        const TClass Classe = nUtilDll::CarregarClasseDll(Dll, Handle);
        ASSERT_NE(Classe, nullptr);
        EXPECT_NE(Handle, 0u);
        EXPECT_EQ(Classe->ClassName(), QStringLiteral("TDllComponenteTeste"));
        EXPECT_TRUE(Classe->InheritsFrom(TComponent::StaticClass()));
        ASSERT_NE(Classe->FindProperty(QStringLiteral("Valor")), nullptr);

        // The class's factory runs the library's constructor inside this process.
        std::unique_ptr<TObject> Objeto(Classe->CreateInstance(nullptr));
        ASSERT_NE(Objeto, nullptr);
        EXPECT_EQ(Objeto->ClassType(), Classe);
        EXPECT_NE(dynamic_cast<TComponent*>(Objeto.get()), nullptr);
        Objeto.reset();

        nUtilDll::LiberarDll(Handle);
        EXPECT_EQ(Handle, 0u);
    }
}

TEST_F(CarregarClasseDll, EachLoadHasItsOwnHandle) {
    nUtilDll::THandleDll A = 0, B = 0;
    const TClass ClasseA = nUtilDll::CarregarClasseDll(QStringLiteral("dll_classe.dll"), A);
    const TClass ClasseB = nUtilDll::CarregarClasseDll(QStringLiteral("dll_classe.dll"), B);
    EXPECT_NE(A, 0u);
    EXPECT_NE(B, 0u);
    EXPECT_NE(A, B);
    EXPECT_EQ(ClasseA, ClasseB);
    // Freeing one leaves the other's library in place.
    nUtilDll::LiberarDll(A);
    EXPECT_EQ(ClasseB->ClassName(), QStringLiteral("TDllComponenteTeste"));
    nUtilDll::LiberarDll(B);
    // Unknown handles are ignored.
    nUtilDll::THandleDll Desconhecido = 987654;
    nUtilDll::LiberarDll(Desconhecido);
    EXPECT_EQ(Desconhecido, 987654u);
}

TEST_F(CarregarClasseDll, WithoutAClassTheLibraryStaysLoadedUnderItsHandle) {
    struct Case {
        const char* Dll;
        const char* Motivo;
    };
    const Case Cases[] = {
        {"dll_sem_classe.dll", "no GetClass export"},
        {"dll_classe_falha.dll", "GetClass raises"},
    };
    for (const Case& C : Cases) {
        nUtilDll::THandleDll Handle = 0;
        EXPECT_EQ(nUtilDll::CarregarClasseDll(QString::fromLatin1(C.Dll), Handle), nullptr) << C.Motivo;
        EXPECT_NE(Handle, 0u) << C.Motivo;
        const QLibrary Biblioteca(nUtilDll::LocalizarDll(QString::fromLatin1(C.Dll)));
        EXPECT_TRUE(Biblioteca.isLoaded()) << C.Motivo;
        nUtilDll::LiberarDll(Handle);
        EXPECT_FALSE(Biblioteca.isLoaded()) << C.Motivo;
    }
}

TEST_F(CarregarClasseDll, NamesThatAreNoBareNameInAPluginFolderGiveNothing) {
    const QString Completo = Ajudantes + "/libdll_classe.so";
    ASSERT_TRUE(QFileInfo::exists(Completo));
    Escrever(Nome("texto.so"), "não é uma biblioteca\n");
    nUtilDll::DefinirPastasPlugins({Ajudantes, FDir});
    const QString Cases[] = {
        "",
        "nao_existe.dll",
        Completo,                                                       // absolute path
        "../" + QFileInfo(Ajudantes).fileName() + "/libdll_classe.so",  // relative path
        "helpers/dll_classe.dll",
        "C:\\Sistema\\dll_classe.dll",
        "..",
        ".dll",
        "DLL_CLASSE.dll",       // the stem keeps its case: libDLL_CLASSE.so does not exist
        "texto.so",             // a plug-in folder's file that cannot be loaded
        "dll_simbolo_ausente",  // needs a routine this program lacks: refused at load time
    };
    for (const QString& Dll : Cases) {
        nUtilDll::THandleDll Handle = 12345;
        EXPECT_EQ(nUtilDll::CarregarClasseDll(Dll, Handle), nullptr) << Dll.toStdString();
        EXPECT_EQ(Handle, 0u) << Dll.toStdString();
    }
}

TEST_F(CarregarClasseDll, OnlyThePluginFoldersAreSearched) {
    // The helpers' folder is not configured: its library is out of reach.
    const QString Pasta1 = Nome("p1"), Pasta2 = Nome("p2");
    QDir().mkpath(Pasta1);
    QDir().mkpath(Pasta2);
    nUtilDll::DefinirPastasPlugins({QStringLiteral("relativa"), Pasta1, Pasta2});
    EXPECT_EQ(nUtilDll::LocalizarDll(QStringLiteral("dll_classe.dll")), QString());
    nUtilDll::THandleDll Handle = 1;
    EXPECT_EQ(nUtilDll::CarregarClasseDll(QStringLiteral("dll_classe.dll"), Handle), nullptr);
    EXPECT_EQ(Handle, 0u);

    // A link in a plug-in folder to a library elsewhere does not count; one within the folder does.
    ASSERT_TRUE(QFile::link(Ajudantes + "/libdll_classe.so", Pasta1 + "/libfora.so"));
    EXPECT_EQ(nUtilDll::LocalizarDll(QStringLiteral("fora.dll")), QString());
    ASSERT_TRUE(QFile::copy(Ajudantes + "/libdll_classe.so", Pasta2 + "/libcopia.so"));
    ASSERT_TRUE(QFile::link(Pasta2 + "/libcopia.so", Pasta2 + "/libapelido.so"));
    EXPECT_EQ(nUtilDll::LocalizarDll(QStringLiteral("apelido.dll")), Pasta2 + "/libcopia.so");

    // Folders in their order; "lib<stem>.so" before "<stem>.so" within a folder.
    ASSERT_TRUE(QFile::copy(Ajudantes + "/libdll_sem_classe.so", Pasta1 + "/copia.so"));
    EXPECT_EQ(nUtilDll::LocalizarDll(QStringLiteral("copia.dll")), Pasta1 + "/copia.so");
    ASSERT_TRUE(QFile::copy(Ajudantes + "/libdll_sem_classe.so", Pasta1 + "/libcopia.so"));
    EXPECT_EQ(nUtilDll::LocalizarDll(QStringLiteral("copia.dll")), Pasta1 + "/libcopia.so");
    EXPECT_EQ(nUtilDll::CarregarClasseDll(QStringLiteral("copia.dll"), Handle), nullptr);
    EXPECT_NE(Handle, 0u);
    nUtilDll::LiberarDll(Handle);

    nUtilDll::RestaurarPastasPlugins();
    EXPECT_EQ(nUtilDll::PastasPlugins(), QStringList{rtl::ProgramFolder()});
}

TEST_F(CarregarClasseDll, AFailedLoadSaysWhy) {
    nUtilDll::DefinirPastasPlugins({Ajudantes, FDir});
    QString Erro = QStringLiteral("antes");
    nUtilDll::THandleDll Handle = nUtilDll::CarregarDll(QStringLiteral("dll_classe.dll"), &Erro);
    EXPECT_NE(Handle, 0u);
    EXPECT_TRUE(Erro.isEmpty()) << "emptied on success";
    nUtilDll::LiberarDll(Handle);

    EXPECT_EQ(nUtilDll::CarregarDll(QStringLiteral("falta.dll"), &Erro), 0u);
    EXPECT_EQ(Erro.toStdString(), "Arquivo não encontrado: falta.dll");

    // The loader's own text for a file that is no library, and for one whose symbols this program lacks.
    QFile Ruim(Nome("libruim.so"));
    ASSERT_TRUE(Ruim.open(QIODevice::WriteOnly));
    Ruim.write("texto");
    Ruim.close();
    EXPECT_EQ(nUtilDll::CarregarDll(QStringLiteral("ruim.dll"), &Erro), 0u);
    EXPECT_TRUE(Erro.contains(QStringLiteral("libruim.so"))) << Erro.toStdString();
    EXPECT_EQ(nUtilDll::CarregarDll(QStringLiteral("dll_simbolo_ausente.dll"), &Erro), 0u);
    EXPECT_FALSE(Erro.isEmpty());
}

using ListarExportacoesDll = nUtilDllFixture;

TEST_F(ListarExportacoesDll, DefinedFunctionsOfTheDynamicTableSorted) {
    const QStringList Nomes = Exportacoes(QStringLiteral("dll_classe.dll"));
    EXPECT_TRUE(Nomes.contains(QStringLiteral("GetClass"))) << Nomes.join(' ').toStdString();
    EXPECT_TRUE(Nomes.contains(QStringLiteral("DllFuncaoFraca")));
    EXPECT_TRUE(Nomes.contains(QStringLiteral("DllUsaOculta")));
    EXPECT_FALSE(Nomes.contains(QStringLiteral("DllDadoExportado")));                // data
    EXPECT_FALSE(Nomes.contains(QStringLiteral("DllFuncaoOculta")));                 // hidden
    EXPECT_FALSE(Nomes.contains(QStringLiteral("_ZN10TComponent11StaticClassEv")));  // undefined here
    EXPECT_FALSE(Nomes.contains(QStringLiteral("resto de antes")));
    EXPECT_TRUE(OrdenadaSemRepeticao(Nomes)) << Nomes.join(' ').toStdString();

    // A name with a folder is read where it is, stored names mapped the same way.
    EXPECT_EQ(Exportacoes(Ajudantes + "/dll_classe.dll"), Nomes);
    EXPECT_EQ(Exportacoes(Ajudantes + "/libdll_classe.so"), Nomes);
    EXPECT_EQ(Exportacoes(QStringLiteral("dll_sem_classe.dll")), QStringList{"DllSemClasseVersao"});
}

TEST_F(ListarExportacoesDll, FilesThatAreNoLibraryGiveAnEmptyList) {
    QByteArray Elf32 = Ler(Ajudantes + "/libdll_classe.so");
    Elf32[4] = 1;  // 32-bit class
    QByteArray SemCabecalho = QByteArray(
        "\x7f"
        "ELF\x02\x01\x01",
        7);
    const struct {
        const char* Arquivo;
        QByteArray Conteudo;
    } Cases[] = {
        {"texto.so", "GetClass\nnão é uma biblioteca\n"},
        {"vazio.so", QByteArray()},
        {"elf32.so", Elf32},
        {"curto.so", SemCabecalho},
        {"zeros.so", QByteArray(4096, '\0')},
    };
    for (const auto& C : Cases) {
        Escrever(Nome(C.Arquivo), C.Conteudo);
        EXPECT_EQ(Exportacoes(Nome(C.Arquivo)), QStringList()) << C.Arquivo;
    }
    EXPECT_EQ(Exportacoes(Nome("nao_existe.dll")), QStringList());
    EXPECT_EQ(Exportacoes(QStringLiteral("nao_existe.dll")), QStringList());
    EXPECT_EQ(Exportacoes(FDir), QStringList());  // a folder
}

TEST_F(ListarExportacoesDll, WithoutSectionHeadersTheDynamicSegmentServes) {
    const QStringList Completa = Exportacoes(QStringLiteral("dll_classe.dll"));
    QByteArray Bytes = Ler(Ajudantes + "/libdll_classe.so");
    ASSERT_GT(Bytes.size(), 64);
    // No section header table: e_shoff, e_shnum and e_shstrndx zeroed.
    std::fill(Bytes.begin() + 0x28, Bytes.begin() + 0x30, '\0');
    std::fill(Bytes.begin() + 0x3C, Bytes.begin() + 0x40, '\0');
    Escrever(Nome("libsem_secoes.so"), Bytes);
    EXPECT_EQ(Exportacoes(Nome("libsem_secoes.so")), Completa);
}

// Every copy cut short lists a sorted subset of the whole library's names, never more; so does
// a copy whose section headers are gone and which must be read through the dynamic segment.
TEST_F(ListarExportacoesDll, TruncatedCopiesGiveSortedSubsets) {
    const QStringList Completa = Exportacoes(QStringLiteral("dll_classe.dll"));
    ASSERT_FALSE(Completa.isEmpty());
    const QByteArray Original = Ler(Ajudantes + "/libdll_classe.so");
    QByteArray SemSecoes = Original;
    std::fill(SemSecoes.begin() + 0x28, SemSecoes.begin() + 0x30, '\0');
    std::fill(SemSecoes.begin() + 0x3C, SemSecoes.begin() + 0x40, '\0');

    // Cut in place, from the longest copy down.
    std::vector<qsizetype> Tamanhos;
    for (qsizetype T = Original.size() - 1; T > 256; T -= std::max<qsizetype>(1, Original.size() / 400))
        Tamanhos.push_back(T);
    for (qsizetype T = 256; T >= 0; --T)
        Tamanhos.push_back(T);

    const QString Copia = Nome("libcortada.so");
    for (const QByteArray* Fonte : {&Original, static_cast<const QByteArray*>(&SemSecoes)}) {
        Escrever(Copia, *Fonte);
        // The section header table lies at the end: cut from it, the dynamic segment still serves.
        ASSERT_TRUE(QFile::resize(Copia, Fonte->size() - 1));
        EXPECT_EQ(Exportacoes(Copia), Completa);
        for (const qsizetype T : Tamanhos) {
            ASSERT_TRUE(QFile::resize(Copia, T));
            const QStringList Nomes = Exportacoes(Copia);
            EXPECT_TRUE(OrdenadaSemRepeticao(Nomes)) << T;
            for (const QString& N : Nomes)
                ASSERT_TRUE(Completa.contains(N)) << "size " << T << ": " << N.toStdString();
            if (T < 64) {
                EXPECT_EQ(Nomes, QStringList()) << "no whole ELF header in " << T << " bytes";
            }
        }
    }
}

// Header fields and table entries overwritten with large or odd values: the lister stays inside
// the file (a fault here is a crash or a sanitizer report, not a failed expectation).
TEST_F(ListarExportacoesDll, DamagedFieldsNeverReadOutsideTheFile) {
    const QByteArray Original = Ler(Ajudantes + "/libdll_classe.so");
    const QString Copia = Nome("libdanificada.so");
    quint32 Semente = 12345;
    auto Proximo = [&Semente] {
        Semente = Semente * 1103515245u + 12345u;
        return Semente >> 8;
    };
    const char Valores[][8] = {
        {'\xff', '\xff', '\xff', '\xff', '\xff', '\xff', '\xff', '\xff'},
        {'\0', '\0', '\0', '\0', '\0', '\0', '\0', '\0'},
        {'\xf0', '\xff', '\xff', '\x7f', '\0', '\0', '\0', '\0'},
        {'\x01', '\0', '\0', '\0', '\0', '\0', '\0', '\x80'},
    };
    quint32 InicioSecoes = 0;  // e_shoff, little-endian; the table is far below 4 GiB here
    for (int B = 3; B >= 0; --B)
        InicioSecoes = (InicioSecoes << 8) | static_cast<unsigned char>(Original[0x28 + B]);
    Escrever(Copia, Original);
    QFile Arquivo(Copia);
    ASSERT_TRUE(Arquivo.open(QIODevice::ReadWrite));
    for (int I = 0; I < 300; ++I) {
        // The ELF header, the tables near the start (program headers, hash, symbols, names and
        // the dynamic section), the section header table at the end, or anywhere.
        const quint32 Tamanho = quint32(Original.size() - 8);
        const qsizetype Pos =
            qsizetype(I % 4 == 0   ? Proximo() % 64
                      : I % 4 == 1 ? Proximo() % std::min<quint32>(Tamanho, 16384)
                      : I % 4 == 2 ? std::min<quint32>(Tamanho, InicioSecoes + Proximo() % 4096)
                                   : Proximo() % Tamanho);
        ASSERT_TRUE(Arquivo.seek(Pos));
        Arquivo.write(Valores[Proximo() % 4], 8);
        Arquivo.flush();
        const QStringList Nomes = Exportacoes(Copia);
        EXPECT_TRUE(OrdenadaSemRepeticao(Nomes)) << "position " << Pos;
        ASSERT_TRUE(Arquivo.seek(Pos));
        Arquivo.write(Original.mid(Pos, 8));
        Arquivo.flush();
    }
}

}  // namespace
