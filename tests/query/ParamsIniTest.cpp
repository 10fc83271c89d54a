// Parameter values in ini text, ".npr" files and ini objects: the layout and its encoding, the
// section, the switches of the command line, defaults from the data model, and hostile files.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/nUtil/Datas.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Utilitarios.h"
#include "core/nUtilArquivo/Ini.h"
#include "platform/classes/IniFile.h"
#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/classes/StringList.h"
#include "query/npqClass/npqFilter.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqParams.h"
#include "query/npqClass/npqPowerQuery.h"
#include "tests/query/QueryFixture.h"

namespace {

// Runs parameter sets through their ini forms: text from GetParamsToIni, files on disk, a per-user
// store and an ini object handed in. A test fills a set with Add, saves or renders it, then loads
// it into the same or another set and compares values, or compares the written bytes. The command
// line, the modes, the hooks and the test mode belong to the whole process, so Reset puts them
// back before and after each test. Files live in a temporary directory that goes away with the
// fixture.
class ParamsIni : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, so no test writes to a path built
        // from an invalid directory.
        ASSERT_TRUE(FDir.isValid());
        Reset();
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        rtl::ResetParams();
        nUtilMini::ReiniciarModos();
        nUtilArquivo::GanchoGuardarIniUsuarioBanco.Limpar();
        nUtilArquivo::GanchoCriarMemIniFile.Limpar();
        nUtil::DefinirModoTeste(false);
    }
    QString Path(const QString& Name) const { return FDir.filePath(Name); }
    // A file that cannot be opened reads as empty, so tests that expect no file at all ask
    // QFile::exists instead.
    static QByteArray Read(const QString& File) {
        QFile F(File);
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }
    // Opened without text mode, so the line ends land on disk exactly as given, and an existing
    // file is cut to nothing first. The file closes when F goes out of scope, so the bytes are
    // there for the next load.
    static void Write(const QString& File, const QByteArray& Bytes) {
        QFile F(File);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Bytes);
    }
    static void Add(TnpqPowerParam& Set, const QString& Alias, const QString& Value,
                    TnpqParamType Type = npqptUser, bool Visible = true) {
        TnpqParamDef Def;
        Def.Alias = Alias;
        Def.Value = Value;
        Def.ParType = Type;
        Def.Visible = Visible;
        Set.AddParam(Def);
    }

    QTemporaryDir FDir;
};

TEST_F(ParamsIni, IniTextLayoutAndItsEncoding) {
    TnpqPowerParam Set;
    Add(Set, "pA", "1");
    Add(Set, "pB", "It's\r\nok");
    Set.Param("pA")->SetTipoSeparar(npqtsNormal);
    const QString Text = Set.GetParamsToIni("");
    // The separator type has a line of its own, alias plus ".TipoSeparar", and only pA had one
    // set. In pB the quote and the CR LF pair become {#39} and {#13#10}, which keeps the value on
    // one line.
    EXPECT_EQ(Text, "[Padrao]\r\npA=1\r\npA.TipoSeparar=npqtsNormal\r\npB=It{#39}s{#13#10}ok\r\n");

    TnpqPowerParam Back;
    // The starting values differ from the text, so a load that did nothing would fail the checks
    // below.
    Add(Back, "pA", "x");
    Add(Back, "pB", "y");
    Back.LoadParamFromText(Text, "");
    EXPECT_EQ(Back.Values("pA"), "1");
    EXPECT_EQ(Back.Param("pA")->TipoSeparar(), npqtsNormal);
    EXPECT_EQ(Back.Values("pB"), "It's\r\nok");

    // Decoding ignores case; a value typed as "{#13#10}" comes back as a line break.
    Back.LoadParamFromText("[Padrao]\r\npB=a{#13#10}{#39}b{#39}\r\n", "");
    EXPECT_EQ(Back.Values("pB"), "a\r\n'b'");
    Back.LoadParamFromText("[Padrao]\npB=\"quoted\"\n", "");
    EXPECT_EQ(Back.Values("pB"), "\"quoted\"");  // quotes kept

    // A lone line feed is not encoded (the ini writer keeps the line whole).
    TnpqPowerParam Lf;
    Add(Lf, "p", "a\nb");
    // The feed comes out as a blank, so "a\nb" is stored as "a b" and this value does not survive
    // a round trip.
    EXPECT_EQ(Lf.GetParamsToIni("S"), "[S]\r\np=a b\r\n");

    TnpqPowerParam Empty;
    // A set without parameters still gives a header and a line with empty key and value. An empty
    // string is what the later tests expect when writing is switched off.
    EXPECT_EQ(Empty.GetParamsToIni(""), "[Padrao]\r\n=\r\n");
}

TEST_F(ParamsIni, TheSectionIsTheGivenOneTheOwnersTheCaptionOrPadrao) {
    TTesteModuloParams Modulo;
    auto* DoModulo = new TnpqPowerParam(&Modulo);
    TnpqPowerFilter Filter;
    TnpqPowerQuery Def;
    TnpqPowerParam Sozinho;
    struct Case {
        const char* What;
        TnpqPowerParam* Set;
        QString ReportName;
        QString Caption;
        QString Expected;
    };
    // Read the rows as an order of precedence. A filter or a parameter module gives its class name
    // even when a caption is set; a definition gives its report name, then the caption, then
    // Padrao. Names are cleaned first: in "Ven\r\ndas\n" the CR and the LF each become a blank and
    // the last one is trimmed, hence two blanks in "Ven  das". A name that is empty after cleaning
    // counts as no name, so "\r\n" falls through to the caption.
    const Case Cases[] = {
        {"alone", &Sozinho, "", "", "Padrao"},
        {"alone with a caption", &Sozinho, "", "Tela", "Tela"},
        {"a filter's", Filter.Params(), "", "Tela", "TnpqPowerFilter"},
        {"a parameter module's", DoModulo, "", "Tela", "TTesteModuloParams"},
        {"a definition's", Def.Params(), "Vendas", "Tela", "Vendas"},
        {"a definition's without a name", Def.Params(), "", "Tela", "Tela"},
        {"a definition's without a name or a caption", Def.Params(), "", "", "Padrao"},
        // Names a file name may give that a header line could not hold as they are.
        {"brackets", Def.Params(), "[a]b[", "", "[a]b["},
        {"line breaks", Def.Params(), "Ven\r\ndas\n", "", "Ven  das"},
        {"control characters and blanks around", Def.Params(), " \t\x01Vendas \x7f ", "", "Vendas \x7f"},
        {"nothing but line breaks", Def.Params(), "\r\n", " Tela\n", "Tela"},
    };
    for (const Case& C : Cases) {
        // Several rows share one set, so name and caption are set again on each pass; a value left
        // from the row before would decide the section.
        Def.ReportName = C.ReportName;
        C.Set->SetCaption(C.Caption);
        EXPECT_EQ(C.Set->PegarNomeSection(""), C.Expected) << C.What;
        // A section passed by the caller wins over owner, report name and caption alike.
        EXPECT_EQ(C.Set->PegarNomeSection("Mensal"), "Mensal") << C.What;
    }
}

TEST_F(ParamsIni, AnyReportNameReadsBackAsItsOwnSectionWithoutSplittingTheFile) {
    const QString File = Path("nomes.npr");
    // This section stands guard: one of the names below contains the text of an [Outra] header and
    // a z=1 line, which would disturb z=9 if written raw.
    Write(File, "[Outra]\r\nz=9\r\n");
    const QString Names[] = {"Vendas", "[Vendas]", "Ven]das", "]", "[", "Compras\r\n[Outra]\r\nz=1", "a=b",
                             "; comentário", "Ação"};
    for (const QString& Name : Names) {
        TnpqPowerQuery Def;
        Def.ReportName = Name;
        Add(*Def.Params(), "pNome", Name);
        // All names go into the same file, so each save must also keep the sections of the passes
        // before it.
        Def.Params()->SaveParamToFile(File, "", false);
        const QString Text = Def.Params()->GetParamsToIni("");
        // Cleared first because a missing entry leaves the value as it was; without this a failed
        // load would look like a good one.
        Def.Params()->SetValues("pNome", "");
        Def.Params()->LoadParamFromText(Text, "");
        EXPECT_EQ(Def.Params()->Values("pNome"), Name) << S(Name);
    }
    // Every definition reads its own value back from the one file, and the other section is whole.
    for (const QString& Name : Names) {
        TnpqPowerQuery Def;
        Def.ReportName = Name;
        Add(*Def.Params(), "pNome", "");
        Def.Params()->LoadParamFromFile(File, "", false, "");
        EXPECT_EQ(Def.Params()->Values("pNome"), Name) << S(Name);
    }
    TMemIniFile Ini(File);
    EXPECT_EQ(Ini.ReadString("Outra", "z", ""), "9");
    TStringList Sections;
    Ini.ReadSections(Sections);
    // Nine names plus [Outra] make ten sections. Fewer would mean that two names, such as "Vendas"
    // and "[Vendas]", fell together; more, that a name was split.
    EXPECT_EQ(Sections.Count(), 1 + Integer(std::size(Names)));
}

TEST_F(ParamsIni, FilesWrittenBeforeTheOwnerNamedTheSectionAreStillRead) {
    const QString File = Path("antigo.npr");
    Write(File, "[Padrao]\r\npEmpresa=7\r\n[Tela]\r\npEmpresa=8\r\n");
    TnpqPowerQuery Def;
    Def.ReportName = "Vendas";
    Add(*Def.Params(), "pEmpresa", "");
    // The file has no [Vendas] and the set has no caption, so the load falls back to [Padrao] and
    // finds 7.
    Def.Params()->LoadParamFromFile(File, "", false, "");
    EXPECT_EQ(Def.Params()->Values("pEmpresa"), "7");
    Def.Params()->SetCaption("Tela");  // the section of a set with a caption was its caption
    Def.Params()->LoadParamFromFile(File, "", false, "");
    EXPECT_EQ(Def.Params()->Values("pEmpresa"), "8");
    // With a caption set, the fallback is the caption's section and [Padrao] is no longer tried.
    // Text without a fitting section leaves the values alone, whereas a file without one raises an
    // exception.
    Def.Params()->LoadParamFromText("[Padrao]\r\npEmpresa=6\r\n", "");
    EXPECT_EQ(Def.Params()->Values("pEmpresa"), "8");  // neither [Vendas] nor [Tela]
    Def.Params()->LoadParamFromText("[Tela]\r\npEmpresa=6\r\n", "");
    EXPECT_EQ(Def.Params()->Values("pEmpresa"), "6");

    // Saving writes the owner's section and keeps the old ones; that one is read from then on.
    Def.Params()->SetValues("pEmpresa", "9");
    Def.Params()->SaveParamToFile(File, "", false);
    // The old sections keep their bytes and their order; the new one is added at the end after a
    // blank line.
    EXPECT_EQ(Read(File), "[Padrao]\r\npEmpresa=7\r\n[Tela]\r\npEmpresa=8\r\n\r\n[Vendas]\r\npEmpresa=9\r\n");
    Def.Params()->LoadParamFromFile(File, "", false, "");
    EXPECT_EQ(Def.Params()->Values("pEmpresa"), "9");

    // A section asked for by name is that section only.
    EXPECT_THROW(Def.Params()->LoadParamFromFile(File, "Mensal", false, ""), EnArquivoParamsInvalido);
}

TEST_F(ParamsIni, AParameterModuleThatSaysNaoGravarIniParamsWritesNothing) {
    const QString File = Path("modulo.npr");
    TTesteModuloParams Modulo;
    auto* Set = new TnpqPowerParam(&Modulo);
    Add(*Set, "a", "1");
    EXPECT_TRUE(Set->PodeUsarIni());
    EXPECT_EQ(Set->GetParamsToIni(""), "[TTesteModuloParams]\r\na=1\r\n");

    // The flag is read from the owner at the time of the call, so it takes effect on a set that
    // already exists.
    Modulo.SetNaoGravarIniParams(true);
    EXPECT_FALSE(Set->PodeUsarIni());
    Set->SaveParamToFile(File, "", false);
    EXPECT_FALSE(QFile::exists(File));
    EXPECT_EQ(Set->GetParamsToIni(""), "");
    Write(File, "[TTesteModuloParams]\r\na=2\r\n");  // loading still works
    Set->LoadParamFromFile(File, "", false, "");
    EXPECT_EQ(Set->Values("a"), "2");
}

TEST_F(ParamsIni, LoadFromTextKeepsMissingEntriesAndSkipsOtherSections) {
    TnpqPowerParam Set;
    Add(Set, "a", "1");
    Add(Set, "b", "2");
    Set.Param("b")->SetTipoSeparar(npqtsNormal);
    Set.LoadParamFromText("[Outra]\r\na=9\r\n", "");
    EXPECT_EQ(Set.Values("a"), "1");
    Set.LoadParamFromText("[X]\r\na=\r\n", "X");
    EXPECT_EQ(Set.Values("a"), "1");  // empty entry: unchanged
    EXPECT_EQ(Set.Values("b"), "2");  // missing entry: unchanged
    // The separator type is not kept the way the value is: b had npqtsNormal, and without a
    // b.TipoSeparar entry it falls back to npqtsNenhuma.
    EXPECT_EQ(Set.Param("b")->TipoSeparar(), npqtsNenhuma);
}

TEST_F(ParamsIni, NprFilesRoundTripOnDiskAsWindows1252) {
    const QString File = Path("vendas.npr");
    TnpqPowerParam Set;
    Add(Set, "pNome", "  São Paulo  ");
    Add(Set, "pOculto", "segredo", npqptUser, false);
    Add(Set, "pFiltro", "7", npqptFilter, false);
    Add(Set, "pNao", "novo");
    Add(Set, "pSep", "x");
    Set.Param("pNao")->SetNaoGravarValorIni(true);
    // Each old line checks one rule of the save: an entry that must go, one that must stay, and a
    // separator type that no longer applies.
    Write(File, "[Padrao]\r\npOculto=velho\r\npNao=antigo\r\npSep.TipoSeparar=npqtsNormal\r\n");

    Set.SaveParamToFile(File, "", false);
    const QByteArray Bytes = Read(File);
    // pNao keeps its old line because its new value is not to be written, so it comes first and
    // the rest follow in the order of the set. The line of pOculto is removed, as an invisible
    // user parameter is not stored, while the equally invisible filter pFiltro is. The blanks
    // around pNome are trimmed.
    EXPECT_EQ(Bytes,
              rtl::codepage::Encode("[Padrao]\r\npNao=antigo\r\npNome=São Paulo\r\npFiltro=7\r\npSep=x\r\n"));
    // Checked apart from Encode, which also produced the expected bytes above; in UTF-8 the letter
    // would be the two bytes C3 A3.
    EXPECT_TRUE(Bytes.contains('\xE3'));  // "ã" in Windows-1252

    TnpqPowerParam Back;
    Add(Back, "pNome", "");
    Add(Back, "pFiltro", "");
    Back.LoadParamFromFile(File, "", false, "");
    EXPECT_EQ(Back.Values("pNome"), "São Paulo");
    EXPECT_EQ(Back.Values("pFiltro"), "7");
}

TEST_F(ParamsIni, SecretParametersAreNeverWritten) {
    const QString File = Path("s.npr");
    TnpqPowerParam Set;
    Add(Set, "pSenha", "abc");
    Add(Set, "pUser", "u");
    Set.Param("pSenha")->MarcarSecreto();
    // The save has to delete a value already in the file. Merely skipping the parameter, as for
    // SetNaoGravarValorIni, would leave the old one there.
    Write(File, "[Padrao]\r\npSenha=antiga\r\n");
    Set.SaveParamToFile(File, "", false);
    EXPECT_EQ(Read(File), "[Padrao]\r\npUser=u\r\n");
    EXPECT_EQ(Set.GetParamsToIni(""), "[Padrao]\r\npUser=u\r\n");
    TnpqPowerParam Copy;
    Copy.Assign(&Set);
    EXPECT_EQ(Copy.GetParamsToIni(""), "[Padrao]\r\npUser=u\r\n");  // the mark travels with copies
}

TEST_F(ParamsIni, FileWithoutTheSectionIsRefusedAndChangesNothing) {
    const QString File = Path("x.npr");
    Write(File, "[Outra]\r\na=1\r\n");
    TnpqPowerParam Set;
    Add(Set, "a", "keep");
    try {
        Set.LoadParamFromFile(File, "", false, "");
        FAIL() << "no exception";
    } catch (const EnArquivoParamsInvalido& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Arquivo \"%1\" inválido.").arg(File));
    }
    // The file does hold a=1 under [Outra], so reading the wrong section would show here.
    EXPECT_EQ(Set.Values("a"), "keep");
    EXPECT_THROW(Set.LoadParamFromFile(Path("missing.npr"), "", false, ""), EnArquivoParamsInvalido);
}

TEST_F(ParamsIni, ProcessoSwitchChoosesTheSection) {
    const QString File = Path("m.npr");
    Write(File, "[Diario]\r\na=d\r\n[Mensal]\r\na=m\r\n");
    TnpqPowerParam Set;
    Add(Set, "a", "");
    rtl::SetParams({"/processo:Mensal"});
    // The caller asks for Diario, yet the switch wins and the value comes from [Mensal].
    Set.LoadParamFromFile(File, "Diario", false, "");
    EXPECT_EQ(Set.Values("a"), "m");
}

TEST_F(ParamsIni, IniSwitchOffStopsWritingButNotLoading) {
    const QString File = Path("off.npr");
    TnpqPowerParam Set;
    Add(Set, "a", "1");
    rtl::SetParams({"/PodeGravarIniParams:false"});
    // Returns without an exception and without creating the file, so a caller gets no sign that
    // nothing was saved.
    Set.SaveParamToFile(File, "", false);
    EXPECT_FALSE(QFile::exists(File));
    EXPECT_EQ(Set.GetParamsToIni(""), "");
    Write(File, "[Padrao]\r\na=2\r\n");
    Set.LoadParamFromFile(File, "", false, "");
    EXPECT_EQ(Set.Values("a"), "2");
}

TEST_F(ParamsIni, TheWebProgramWritesOnlyAsAJob) {
    TnpqPowerParam Set;
    Add(Set, "a", "1");
    nUtil::TProgramasSuite Programas;
    // Registers the running test program's own file name, in upper case, as the web program, so
    // the code takes this process for it.
    Programas.Web = QFileInfo(rtl::ParamStr(0)).fileName().toUpper();
    nUtil::DefinirProgramasSuite(Programas);
    EXPECT_EQ(Set.GetParamsToIni(""), "");
    rtl::SetParams({"/Jobs:true"});
    EXPECT_EQ(Set.GetParamsToIni(""), "[Padrao]\r\na=1\r\n");
    // Reset does not call this, so the test undoes its own registration. The expectations above
    // are not fatal, so a mismatch still gets here.
    nUtil::ReiniciarUtilitarios();
}

// The per-user store's ini object, kept in memory by the test as a database would.
QHash<QString, QString>& Store() {
    // Static, so the texts outlive the ini objects that wrote them, and the test itself as well;
    // that is why the test clears the map before use.
    static QHash<QString, QString> Data;
    return Data;
}
// Starts from the text last stored under its name, or empty for an unknown name, and puts its text
// back only in UpdateFile. Changes made without that call are lost with the object.
class TStoreIni : public TMemIniFile {
public:
    explicit TStoreIni(const QString& Name) : TMemIniFile(QString()), FName(Name) {
        SetText(Store().value(Name));
    }
    void UpdateFile() override { Store().insert(FName, Text()); }

private:
    QString FName;
};

TEST_F(ParamsIni, PerUserStoreIsUsedForNonNprNamesOrTheAlternativeMode) {
    nUtilArquivo::GanchoGuardarIniUsuarioBanco.Definir([] { return true; });
    // Each call makes a new object, so a load can only see what an earlier save passed on through
    // UpdateFile.
    nUtilArquivo::GanchoCriarMemIniFile.Definir(
        [](const QString& Nome) -> TMemIniFile* { return new TStoreIni(Nome); });
    Store().clear();
    TnpqPowerParam Set;
    Add(Set, "a", "1");

    Set.SaveParamToFile(Path("cfg"), "", false);  // no ".npr", no section: the store
    EXPECT_FALSE(QFile::exists(Path("cfg")));
    EXPECT_EQ(Store().value(Path("cfg")), "[Padrao]\r\na=1\r\n");

    Set.SaveParamToFile(Path("cfg"), "S", false);  // a section: the disk
    EXPECT_TRUE(QFile::exists(Path("cfg")));

    Set.SaveParamToFile(Path("p.npr"), "", false);  // ".npr": the disk
    EXPECT_TRUE(QFile::exists(Path("p.npr")));
    Set.SaveParamToFile(Path("q.npr"), "", true);  // unless the alternative mode is asked
    EXPECT_FALSE(QFile::exists(Path("q.npr")));
    EXPECT_TRUE(Store().contains(Path("q.npr")));

    // Changed first so that the 1 must come from the load; q.npr is not on disk, so only the store
    // can supply it.
    Set.SetValues("a", "0");
    Set.LoadParamFromFile(Path("q.npr"), "", true, "");
    EXPECT_EQ(Set.Values("a"), "1");
}

TEST_F(ParamsIni, LoadFromIniDefaultsIgnoreListAndInvisibleParameters) {
    // Declared before Set and therefore destroyed after it, since Set is given its address.
    TnpqModel Model;
    // Asked under two kinds of name: the alias plus "_Pad" for a default, and the bare alias for
    // an invisible parameter.
    Model.OnGetExternalVar = [](TObject*, const QString& Name, QString& Value, bool&) {
        if (Name == u"pB_Pad") {
            Value = "  padrão ";
        } else if (Name == u"o1_Pad") {
            Value = "3";
        } else if (Name == u"pExt") {
            Value = " de fora ";
        }
    };
    TnpqPowerParam Set;
    Set.SetDataModel(&Model);
    Add(Set, "pA", "a");
    Add(Set, "pB", "b");
    Add(Set, "pC", "c");
    Add(Set, "o1", "", npqptOrderBy);
    Add(Set, "pExt", "x", npqptUser, false);
    Add(Set, "pHoje", " today ", npqptUser, false);
    Add(Set, "pFixo", "fixo", npqptUser, false);
    Add(Set, "pIgn", "ign");
    Set.Param("pC")->SetTipoSeparar(npqtsNormal);

    TMemIniFile Ini(QString{});
    // pB and pC have no value here, and pC only a separator type. o1, pExt and pIgn do have
    // values, which the checks below expect not to be used.
    Ini.SetText("[S]\r\npA=novo\r\no1=-2\r\npIgn=z\r\npC.TipoSeparar=npqtsDataAno\r\npExt=ini\r\n");
    nUtil::DefinirModoTeste(true);  // today is 01/02/2009
    // Unlike the text loads above, made without a data model, a missing entry does not keep its
    // value here: pB takes its default and pC becomes empty. The ignore list is split at ";" and
    // disregards case, so "pign" protects pIgn.
    Set.LoadParamFromIni(Ini, "S", "pign;pZ");
    EXPECT_EQ(Set.Values("pA"), "novo");
    EXPECT_EQ(Set.Values("pB"), "padrão");  // missing: the trimmed default
    EXPECT_EQ(Set.Values("pC"), "");        // missing, no default: empty
    EXPECT_EQ(Set.Param("pC")->TipoSeparar(), npqtsDataAno);
    EXPECT_EQ(Set.Values("o1"), "3");
    EXPECT_EQ(Set.Values("pExt"), " de fora ");  // invisible: the external variable, untrimmed
    // The value " today " is trimmed and evaluated to the fixed date, while pFixo, neither a date
    // word nor an external variable, stays as it is.
    EXPECT_EQ(Set.Values("pHoje"), "01/02/2009");
    EXPECT_EQ(Set.Values("pFixo"), "fixo");
    EXPECT_EQ(Set.Values("pIgn"), "ign");
}

TEST_F(ParamsIni, HostileFilesLoadOrAreRefusedWhole) {
    const QString File = Path("h.npr");
    QByteArray Bytes = "[Padrao]\r\n";
    for (int I = 0; I < 100000; ++I) {
        Bytes += "k" + QByteArray::number(I) + "=v\r\n";
    }
    // "a=b=c" must split at the first "=" only. The value of big is 1 << 20, or 1048576,
    // characters long. Of the bytes in bin, all but FF are unassigned in Windows-1252, and still
    // each must arrive as one character, six in all.
    Bytes += "a=b=c\r\n]]=x\r\nbig=" + QByteArray(1 << 20, 'z') + "\r\nbin=\x81\x8D\x8F\x90\x9D\xFF\r\n";
    Write(File, Bytes);
    TnpqPowerParam Set;
    Add(Set, "a", "");
    Add(Set, "big", "");
    Add(Set, "bin", "");
    Add(Set, "k99999", "");
    Set.LoadParamFromFile(File, "", false, "");
    EXPECT_EQ(Set.Values("a"), "b=c");
    EXPECT_EQ(Set.Values("big").size(), 1 << 20);
    EXPECT_EQ(Set.Values("bin").size(), 6);
    EXPECT_EQ(Set.Values("k99999"), "v");

    // A key holding "=" or "]" is written as is and does not break the section.
    TnpqPowerParam Odd;
    Add(Odd, "x]y", "1");
    // The value looks like a header, but its line begins with "z=", so it must not open a section.
    Add(Odd, "z", "[w]");
    const QString Text = Odd.GetParamsToIni("");
    Odd.SetValues("z", "");
    Odd.LoadParamFromText(Text, "");
    EXPECT_EQ(Odd.Values("z"), "[w]");
    EXPECT_EQ(Odd.Values("x]y"), "1");

    // The key is there, but no header stands above it, so the file is refused just like one with
    // the wrong section.
    Write(File, QByteArray("no section at all\r\na=1\r\n"));
    EXPECT_THROW(Set.LoadParamFromFile(File, "", false, ""), EnArquivoParamsInvalido);
}

}  // namespace
