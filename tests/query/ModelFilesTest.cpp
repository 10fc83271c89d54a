// Data-model files: the text and binary forms written byte for byte, reading them back, and bad
// files that leave the model exactly as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/classes/Stream.h"
#include "query/npqClass/npqFilter.h"
#include "tests/query/SchemaFixture.h"

namespace {

// Error dialogs answered unshown; their texts are kept.
class ModelFilesTest : public ::testing::Test {
protected:
    // The loading flag is a static setting of npqClass, so it outlives the model that a test
    // builds. Clearing it here keeps a refusal from reaching the next test, and drops a callback
    // that may hold a reference to a local variable of the finished test.
    void TearDown() override { npqClass::SetReportLoadingFlag({}); }

    QString Path(const QString& Name) const { return Dir.filePath(Name); }

    TDialogRecorder Recorder;
    // An alias for the recorder's list. It must stay declared after Recorder, because members are
    // initialised in declaration order.
    QStringList& Dialogs = Recorder.Texts;
    QTemporaryDir Dir;
};

// The smallest useful model: one table with one key field. CreateTable and CreateField return an
// index, which Tables and Fields turn into the object. The model's name matters, since both
// written forms carry it in their header.
void BuildExample(TnpqModel& Model) {
    Model.SetName(QStringLiteral("DataModel"));
    Model.SetDatabaseType(npqDBX);
    TnpqTable* T = Model.Tables(Model.CreateTable(QStringLiteral("BASE"), QStringLiteral("CLIENTE"),
                                                  QStringLiteral("Cliente")));
    T->Fields(T->CreateField(QStringLiteral("CODIGO"), QStringLiteral("Codigo"), ftInteger, 0))->SetIsKey(true);
}

QByteArray TextOf(TnpqModel& Model) {
    TBytesStream Out;
    Model.SaveToStreamText(Out);
    return Out.Bytes();
}

QByteArray BinaryOf(TnpqModel& Model) {
    TBytesStream Out;
    Model.SaveToStream(Out);
    return Out.Bytes();
}

// A string as the binary form stores short ones: one length byte, then the characters with no
// terminator. Short("Codigo") is the byte 06 followed by six letters, seven bytes in all. The
// length has to fit in that single byte.
QByteArray Short(const char* Text) {
    return QByteArray(1, static_cast<char>(qstrlen(Text))) + Text;
}

TEST_F(ModelFilesTest, TheExampleModelIsWrittenByteForByte) {
    TnpqModel Model;
    BuildExample(Model);
    // BuildExample sets no captions, so those written here are derived: the table's comes from its
    // name, 'CLIENTE', and the field's from its alias, 'Codigo'. Each level of nesting adds two
    // spaces, and lines end in CR LF.
    const QByteArray Expected =
        "object DataModel: TnpqModel\r\n"
        "  Display.FormatCurrency = '$#,#.00'\r\n"
        "  Display.FormatDate = 'ddddd'\r\n"
        "  Display.FormatDateTime = 'c'\r\n"
        "  Display.FormatFloat = '#,#.00'\r\n"
        "  Display.FormatTime = 't'\r\n"
        "  DatabaseType = npqDBX\r\n"
        "  object TnpqDataModelTable\r\n"
        "    TableAlias = 'Cliente'\r\n"
        "    TableName = 'CLIENTE'\r\n"
        "    Caption = 'CLIENTE'\r\n"
        "    DatabaseName = 'BASE'\r\n"
        "    object TnpqDataModelField\r\n"
        "      FieldAlias = 'Codigo'\r\n"
        "      FieldName = 'CODIGO'\r\n"
        "      DataType = ftInteger\r\n"
        "      IsKey = True\r\n"
        "      Caption = 'Codigo'\r\n"
        "    end\r\n"
        "  end\r\n"
        "end\r\n";
    EXPECT_EQ(TextOf(Model).toStdString(), Expected.toStdString());
    EXPECT_TRUE(Model.StoredConfig);

    const QByteArray Binary = BinaryOf(Model);
    // The binary header puts the class before the object's name, the reverse of the text line
    // "object DataModel: TnpqModel". Properties follow without a count: name, a type byte, then
    // the value. Type byte 06 announces a string with a one-byte length.
    const QByteArray Head = QByteArray("TPF0") + Short("TnpqModel") + Short("DataModel") +
                            Short("Display.FormatCurrency") + '\x06' + Short("$#,#.00");
    EXPECT_TRUE(Binary.startsWith(Head));
    // The table object has no name of its own, so an empty string, the single byte 00, follows its
    // class. In the text form the same thing shows as an object line without a colon.
    const QByteArray Table = Short("TnpqDataModelTable") + '\x00' + Short("TableAlias") + '\x06' + Short("Cliente");
    EXPECT_TRUE(Binary.contains(Table));
    // The search includes the length byte, so "Left" is looked for as 04 plus four letters and
    // cannot match the tail of a longer property name. None of these properties may be written for
    // a model that never set them.
    for (const char* Dialect : {"AliasAs", "AutoJoin", "DateFormat", "VerifyNames", "JoinMethod", "Left"}) {
        EXPECT_FALSE(Binary.contains(Short(Dialect))) << Dialect;
    }
}

TEST_F(ModelFilesTest, StringsAndPositionsFollowTheStreamRules) {
    TnpqModel Model;
    Model.SetName(QStringLiteral("M"));
    TnpqTable* T = Model.Tables(Model.CreateTable(QStringLiteral("BASE"), QStringLiteral("T"), QStringLiteral("T")));
    T->CreateField(QStringLiteral("A"), QStringLiteral("D'Avila"), ftString, 0);
    T->CreateField(QStringLiteral("B"), QStringLiteral("Município"), ftString, 0);
    T->CreateField(QStringLiteral("C"), QStringLiteral("Codigo"), ftString, 0);
    // 130 characters, chosen to need three pieces when written as text: 64 + 64 + 2.
    T->Fields(2)->SetCaption(QString(130, u'x'));
    // Both coordinates travel in one integer: the low 16 bits hold the left position and the high
    // 16 bits the top. Here that gives 3 and 4, the values expected under Left and Top below.
    Model.SetDesignInfo(3 | (4 << 16));
    Model.ExternalVar()->Add(QStringLiteral("Empresa=1"));
    Model.DefaultFolder = QStringLiteral("/dados");
    Model.SetTag(5);

    const QByteArray Text = TextOf(Model);
    // An apostrophe and a letter outside ASCII are written as character codes between the quoted
    // parts. The apostrophe is code 39 and í is code 237, so the text form stays plain ASCII.
    EXPECT_TRUE(Text.contains("FieldAlias = 'D'#39'Avila'\r\n"));
    EXPECT_TRUE(Text.contains("FieldAlias = 'Munic'#237'pio'\r\n"));
    // A string over 64 characters starts on its own line, two spaces deeper than its property, and
    // its pieces are joined by a plus sign at the line end. A reader has to put them together
    // again without adding line breaks to the value.
    const QByteArray Long = "      Caption = \r\n        '" + QByteArray(64, 'x') + "' +\r\n        '" +
                            QByteArray(64, 'x') + "' +\r\n        'xx'\r\n";
    EXPECT_TRUE(Text.contains(Long)) << Text.toStdString();
    // Property order is part of the format: Tag comes before the display formats, while the
    // position set by SetDesignInfo comes last, after the string list. The list closes its
    // parenthesis on the line of its last item.
    EXPECT_TRUE(Text.startsWith("object M: TnpqModel\r\n  Tag = 5\r\n  Display.FormatCurrency")) << Text.toStdString();
    EXPECT_TRUE(Text.contains("  DatabaseType = npqUnknown\r\n  DefaultFolder = '/dados'\r\n"
                              "  ExternalVar.Strings = (\r\n    'Empresa=1')\r\n  Left = 3\r\n  Top = 4\r\n"))
        << Text.toStdString();

    const QByteArray Binary = BinaryOf(Model);
    const QByteArray Municipio = QStringLiteral("Município").toUtf8();
    // Type byte 14 hex marks a UTF-8 string with a four-byte length, low byte first. The length
    // counts bytes, not letters: "Município" has 9 letters, but í takes two bytes, hence 0a, which
    // is 10.
    EXPECT_TRUE(Binary.contains(Short("FieldAlias") + '\x14' + QByteArray("\x0a\x00\x00\x00", 4) + Municipio));
    // A pure ASCII string in the same table keeps the short form, so the choice is made for each
    // value.
    EXPECT_TRUE(Binary.contains(Short("FieldAlias") + '\x06' + Short("Codigo")));
}

// Two tables (one removed), fields, two joins (one removed) with pairs.
void BuildRich(TnpqModel& Model) {
    // The tables start at indexes 0, 1 and 2. Once "Gone" is removed, "Ped" moves down to index 1,
    // which is where the tests look for it after loading.
    Model.CreateTable(QStringLiteral("BASE"), QStringLiteral("CLIENTE"), QStringLiteral("Cli"));
    Model.CreateTable(QStringLiteral("BASE"), QStringLiteral("GONE"), QStringLiteral("Gone"));
    Model.CreateTable(QStringLiteral("OUTRA"), QStringLiteral("PEDIDO"), QStringLiteral("Ped"));
    TnpqTable* Cli = Model.Tables(0);
    // A negative position checks that the sign survives both forms.
    Cli->SetLeft(-5);
    Cli->SetHeight(300);
    Cli->SetIsPersistent(false);
    Cli->SetTableType(npqttAM);
    Cli->SetNumFldPK(1);
    TnpqField* F = Cli->Fields(Cli->CreateField(QStringLiteral("NOME"), QStringLiteral("Nome"), ftWideString, 60));
    F->SetAlignment(taLeftJustify);
    F->SetIsReadOnly(false);
    F->SetPosition(2);
    F->SetCtrlType(ntcComboBox);
    // Non-ASCII text here and in the caption makes the round trip go through the UTF-8 strings of
    // the binary form and the character codes of the text form.
    F->SetCtrlNames(QStringLiteral("Sim;Não"));
    F->SetCaption(QStringLiteral("Razão"));
    Cli->CreateField(QStringLiteral("X"), QStringLiteral("X"), ftString, 1);
    // This field is only marked as deleted and stays in the table's list at this point, whereas
    // the table "Gone" is taken out through RemoveTable.
    Cli->Fields(1)->IsDeleted = true;
    Model.RemoveTable(QStringLiteral("Gone"));
    TnpqJoin* J = Model.Joins(Model.AddJoin(QStringLiteral("Cli"), npqJoinLeft, QStringLiteral("Ped"), 3,
                                            QStringLiteral("pCli")));
    J->AddField(QStringLiteral("Nome"), npqJoinGT, QStringLiteral("Cliente"));
    J->SetVirtualJoin(true);
    // A join of a table with itself and with an empty last argument. Both joins remain in the
    // model, so a load must report two, this one at index 1.
    TnpqJoin* K = Model.Joins(Model.AddJoin(QStringLiteral("Ped"), npqJoinInner, QStringLiteral("Ped"), 0, QString()));
    K->AddField(QStringLiteral("A"), npqJoinEqual, QStringLiteral("B"));
    K->StoreRightTableDetail(false);
}

// The live catalogue as text, to compare two models.
std::string Catalogue(TnpqModel& Model) {
    // The comparison goes through a fresh model with a fixed name, so the names of the two models
    // play no part. It also relies on Assign leaving a model's own settings behind: the round-trip
    // test compares an npqOracle model with an npqDBX one and expects equal text.
    TnpqModel Copy;
    Copy.SetName(QStringLiteral("C"));
    Copy.Assign(&Model);
    TBytesStream Out;
    Copy.SaveToStreamText(Out);
    return Out.Bytes().toStdString();
}

TEST_F(ModelFilesTest, BothFormsReadBackTheSameCatalogueAndKeepTheModelsOwnSettings) {
    TnpqModel Saved;
    Saved.SetDatabaseType(npqOracle);
    Saved.ExternalVar()->Add(QStringLiteral("Empresa=1"));
    BuildRich(Saved);
    ASSERT_TRUE(Saved.SaveToFileText(Path(QStringLiteral("m_text.ndm"))));
    ASSERT_TRUE(Saved.SaveToFile(Path(QStringLiteral("m_bin.ndm"))));

    for (const char* Name : {"m_text.ndm", "m_bin.ndm"}) {
        TnpqModel Loaded;
        // Settings that differ from the saved model on purpose. The database type has to survive
        // the load, while ReadOnly has to be cleared by it and the table "Old" has to disappear.
        Loaded.SetDatabaseType(npqDBX);
        Loaded.ReadOnly = true;
        Loaded.CreateTable(QStringLiteral("BASE"), QStringLiteral("OLD"), QStringLiteral("Old"));
        // One call reads both files and is not told which form it gets, so the form must be
        // recognised from the content.
        ASSERT_TRUE(Loaded.LoadFromFile(Path(QString::fromLatin1(Name)))) << Name << " " << S(Dialogs.join('|'));
        EXPECT_EQ(Catalogue(Loaded), Catalogue(Saved)) << Name;
        EXPECT_EQ(Loaded.TableCount(), 2);
        EXPECT_EQ(Loaded.JoinCount(), 2);
        EXPECT_FALSE(Loaded.Joins(1)->RightTableDetail());
        // The loaded tables must belong to the model that was asked to load, not to some
        // intermediate one.
        EXPECT_EQ(Loaded.Tables(0)->Parent(), &Loaded);
        // The lookup goes by table name, not alias, and ignores case: "pedido" finds PEDIDO, whose
        // alias is "Ped".
        EXPECT_EQ(Loaded.TableByName(QStringLiteral("pedido")), Loaded.Tables(1));
        EXPECT_EQ(Loaded.DatabaseType(), npqDBX);
        EXPECT_EQ(Loaded.StringQuote, npqQuoteSingle);
        // The saved file carries "Empresa=1", yet the list stays empty: external variables in a
        // file are not taken over by the loading model.
        EXPECT_EQ(Loaded.ExternalVar()->Count(), 0);
        EXPECT_FALSE(Loaded.ReadOnly);
    }
    EXPECT_TRUE(Dialogs.isEmpty());

    // The string form is the binary form, one character per byte.
    QString Carried;
    ASSERT_TRUE(Saved.SaveToString(Carried));
    TnpqModel FromString;
    ASSERT_TRUE(FromString.LoadFromString(Carried));
    EXPECT_EQ(Catalogue(FromString), Catalogue(Saved));
}

TEST_F(ModelFilesTest, FileNamesGetSdmOnlyWithoutAnyDot) {
    TnpqModel Model;
    // The only dot of this path is in the folder's name. It still counts, so "Modelo" inside it is
    // saved without the .sdm extension that the bare "Modelo" above it receives.
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("dados.novos")));
    EXPECT_TRUE(Model.SaveToFile(Path(QStringLiteral("Modelo"))));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("Modelo.sdm"))));
    EXPECT_TRUE(Model.SaveToFileText(Path(QStringLiteral("dados.novos/Modelo"))));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("dados.novos/Modelo"))));
    // Failures come out in three ways. A blank name answers False in silence, a file that cannot
    // be created raises EFCreateError, and a missing file on loading shows a dialog and answers
    // False. Callers have to be ready for each.
    EXPECT_FALSE(Model.SaveToFile(QStringLiteral("   ")));
    EXPECT_FALSE(Model.SaveToFileText(QString()));
    EXPECT_FALSE(Model.LoadFromFile(QStringLiteral("  ")));
    EXPECT_THROW(Model.SaveToFile(Path(QStringLiteral("nao/existe/m.ndm"))), EFCreateError);
    EXPECT_TRUE(Dialogs.isEmpty());

    EXPECT_FALSE(Model.LoadFromFile(QStringLiteral("/x/m.ndm")));
    EXPECT_EQ(S(Dialogs.join('|')), "Erro: O arquivo /x/m.ndm não existe");
}

TEST_F(ModelFilesTest, TheConnectionModulesFlagCanForbidLoading) {
    TnpqModel Saved;
    BuildRich(Saved);
    const QString File = Path(QStringLiteral("m.ndm"));
    ASSERT_TRUE(Saved.SaveToFile(File));
    bool Allowed = false;
    // The callback is asked again at each load, so changing Allowed is enough and it need not be
    // installed twice. A refusal is silent: False, no tables and no dialog.
    npqClass::SetReportLoadingFlag([&] { return Allowed; });
    TnpqModel Model;
    EXPECT_FALSE(Model.LoadFromFile(File));
    EXPECT_EQ(Model.TableCount(), 0);
    Allowed = true;
    EXPECT_TRUE(Model.LoadFromFile(File));
    EXPECT_EQ(Model.TableCount(), 2);
    EXPECT_TRUE(Dialogs.isEmpty());
}

TEST_F(ModelFilesTest, BadStreamsShowAnErrorAndLeaveTheModelAsItWas) {
    TnpqModel Source;
    BuildRich(Source);
    const QByteArray Binary = BinaryOf(Source);
    const QByteArray Text = TextOf(Source);
    QByteArray Duplicate = Text;
    // The second alias now differs from "Cli" only in case, which must still count as a duplicate.
    Duplicate.replace("TableAlias = 'Ped'", "TableAlias = 'CLI'");

    // The cases are mostly damaged copies of a good file, so each fails for one reason. Where a
    // child is added at the end, cutting 5 bytes removes the root's closing "end" with its CR LF;
    // the child goes in and the root is closed again.
    const struct {
        const char* Case;
        QByteArray Data;
    } Cases[] = {
        {"truncated binary", Binary.left(Binary.size() / 2)},
        {"unknown property", QByteArray(Text).replace("TableIndex", "Bogus").replace("NumFldPK", "Bogus")},
        {"unknown class", QByteArray(Text).replace("object TnpqJoin\r\n", "object TnpqJoinX\r\n")},
        {"class outside the model", Text.left(Text.size() - 5) + "  object TTestSchema\r\n  end\r\nend\r\n"},
        {"other root", "object X: TComponent\r\nend\r\n"},
        {"unbalanced end", QByteArray(Text).replace("    end\r\n", "")},
        {"two tables with one alias", Duplicate},
        {"empty", QByteArray()},
    };
    // The target already has content and is read-only, so a load that cleared or half filled it
    // before failing would show. A successful load would have reset ReadOnly.
    TnpqModel Model;
    BuildExample(Model);
    Model.ReadOnly = true;
    const std::string Before = Catalogue(Model);
    for (const auto& C : Cases) {
        // Cleared for each case, so that the count of 1 means one dialog for one failure.
        Dialogs.clear();
        TBytesStream In(C.Data);
        EXPECT_FALSE(Model.LoadFromStream(In)) << C.Case;
        EXPECT_EQ(Dialogs.size(), 1) << C.Case;
        EXPECT_EQ(Catalogue(Model), Before) << C.Case;
        EXPECT_TRUE(Model.ReadOnly) << C.Case;
        if (C.Data == Duplicate) {
            EXPECT_EQ(S(Dialogs.join('|')), "Erro: Apelido de tabela [CLI] já existe");
        }
    }
}

// A model's filter is a child of its stream: read through LoadFilter, kept, and written back
// byte for byte; a file without one leaves the model none. The filter's classes are the only
// ones the model's own do not cover.
TEST_F(ModelFilesTest, AFilterChildIsReadKeptAndWrittenBackTheSame) {
    TnpqModel Source;
    // These comparisons use the whole output instead of Catalogue, so the model's name in the
    // header counts too. The loading model below is given the same name for that reason.
    Source.SetName(QStringLiteral("DataModel"));
    BuildRich(Source);
    Integer Index = -1;
    TnpqFilterValue* Nome = Source.Filter()->AddValue(0, QStringLiteral("Cli"), QStringLiteral("Nome"), Index);
    ASSERT_NE(Nome, nullptr);
    Nome->AddFilter(1, npqFilterEqual, QStringLiteral("[NOME]|"), false, true);
    Nome->AddFilter(2, npqFilterLike, QStringLiteral("'A%'|"), false, true);
    // Done before either form is written, so that the filter's parameters exist by then. The
    // assertions below make sure that the filter and a parameter really are in the file; without
    // them the round trip could succeed on nothing.
    Source.Filter()->CompileParams();
    const QByteArray Binary = BinaryOf(Source);
    const QByteArray Text = TextOf(Source);
    ASSERT_TRUE(Text.contains("  object TnpqPowerFilter\r\n")) << Text.toStdString();
    ASSERT_TRUE(Text.contains("object TnpqParamItem")) << Text.toStdString();

    TnpqModel Plain;
    BuildExample(Plain);
    const QByteArray NoFilter = BinaryOf(Plain);
    // Each form is loaded and then written in both, so a text file must also lead to the same
    // binary bytes, and the reverse.
    for (const QByteArray& File : {Binary, Text}) {
        TnpqModel Loaded;
        Loaded.SetName(QStringLiteral("DataModel"));
        TBytesStream In(File);
        ASSERT_TRUE(Loaded.LoadFromStream(In)) << S(Dialogs.join('|'));
        ASSERT_TRUE(Loaded.Filter()->HasFilter());
        EXPECT_EQ(Loaded.Filter()->Parent(), &Loaded);
        EXPECT_EQ(Loaded.Filter()->Owner(), &Loaded);
        EXPECT_EQ(Loaded.Filter()->Values(0)->FilterCount(), 2);
        EXPECT_EQ(BinaryOf(Loaded), Binary);
        EXPECT_EQ(TextOf(Loaded), Text);

        // The second load goes into the model that already holds a filter. The old conditions must
        // go, but the filter object itself remains available and attached to the model.
        TBytesStream Other(NoFilter);
        ASSERT_TRUE(Loaded.LoadFromStream(Other));
        EXPECT_FALSE(Loaded.Filter()->HasFilter());
        EXPECT_EQ(Loaded.Filter()->Parent(), &Loaded);
    }

    // The last 5 bytes are the root's "end" and its line break. They are cut off to place a
    // foreign child inside the root, then written again after it.
    const QByteArray Foreign = Text.left(Text.size() - 5) + "  object TnpqPowerQuery\r\n  end\r\nend\r\n";
    TnpqModel Model;
    BuildExample(Model);
    const QByteArray Before = BinaryOf(Model);
    TBytesStream In(Foreign);
    EXPECT_FALSE(Model.LoadFromStream(In));
    EXPECT_EQ(Dialogs.size(), 1);
    EXPECT_EQ(BinaryOf(Model), Before);
}

}  // namespace
