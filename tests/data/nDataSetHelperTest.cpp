// TnDataSetHelper over the client dataset, the memory table, the local table (on a SQLite file)
// and a plain memory table.
#include <gtest/gtest.h>

#include <QFile>
#include <type_traits>

#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDataSetHelper_U.h"
#include "data/datasets/nFDTable_U.h"
#include "platform/db/Fields.h"
#include "platform/db/MemTable.h"
#include "tests/data/BancosTeste.h"
#include "tests/support/TestUtil.h"

namespace {

using bancoteste::ErroDe;
namespace H = TnDataSetHelper;

// Rows go in as (2, "dois") then (1, "um"), the reverse of CODIGO order, so a test can tell
// insertion order from an order given by an index on CODIGO.
template <class T>
void Criar(T& D) {
    D.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    D.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 20);
    // The choice is made at compile time, so each dataset class needs only the methods of its own
    // branch. TkbmMemTable is created and then opened in a separate step; the others take rows
    // right after CreateDataSet.
    if constexpr (std::is_same_v<T, TkbmMemTable>)
    {
        D.CreateTable();
        D.Open();
    } else
        D.CreateDataSet();
    D.AppendRecord({2, QStringLiteral("dois")});
    D.AppendRecord({1, QStringLiteral("um")});
    // AppendRecord leaves the cursor on the row just added, so the tests would otherwise start on
    // "um" instead of "dois".
    D.First();
}

// A SQLite file with table T (CODIGO primary key, NOME): (2, "dois"), (1, "um").
void CriarLocal(TFDConnection& Db, const QString& Nome) {
    Db.Params()->SetText(QStringLiteral("DriverID=SQLite\nDatabase=") + testutil::TempPath(Nome));
    // SQLite treats INTEGER PRIMARY KEY as the rowid, so the key values given in the inserts are
    // kept and no second 1 or 2 could be added.
    Db.ExecSQL(QStringLiteral("CREATE TABLE T (CODIGO INTEGER PRIMARY KEY, NOME VARCHAR(20))"));
    Db.ExecSQL(QStringLiteral("INSERT INTO T VALUES (2, 'dois')"));
    Db.ExecSQL(QStringLiteral("INSERT INTO T VALUES (1, 'um')"));
}

// Returns the first byte of the file. An empty array stands both for a file that can't be opened
// and for one with no content, so callers check the size before they index it.
QByteArray Inicio(const QString& Arquivo) {
    QFile F(Arquivo);
    return F.open(QIODevice::ReadOnly) ? F.read(1) : QByteArray();
}

// Wraps Dados as datatablesettings.data, the nesting the loading test hands to
// CarregarDadosDocVariant. Dados is passed on unchecked, which lets the tests put null, plain text
// or malformed rows there.
QVariantMap Documento(const QVariant& Dados) {
    return {{QStringLiteral("datatablesettings"), QVariantMap{{QStringLiteral("data"), Dados}}}};
}

// Values are set on the dataset itself and read back through the helper, or set through the helper
// and checked by their effect on the rows, so both directions of the forwarding are covered.
TEST(nDataSetHelperTest, ClientDataSetOperationsForward) {
    TnClientDataSet C;
    Criar(C);
    C.Caption = QStringLiteral("Clientes");
    C.CadCons = QStringLiteral("cad");
    C.MsgDelete = QStringLiteral("apagar?");
    C.OrdemCaption = QStringLiteral("Código");
    C.SetTipoForm(ntfConGrid);
    C.AutoInsert = false;
    EXPECT_EQ(H::GetCaption(&C), QStringLiteral("Clientes"));
    EXPECT_EQ(H::GetCadCons(&C), QStringLiteral("cad"));
    EXPECT_EQ(H::GetMsgDelete(&C), QStringLiteral("apagar?"));
    EXPECT_EQ(H::GetOrdemCaption(&C), QStringLiteral("Código"));
    EXPECT_EQ(H::GetTipoForm(&C), ntfConGrid);
    EXPECT_FALSE(H::GetAutoInsert(&C));
    // These four compare pointers: the helper must hand out the dataset's own collections, because
    // a copy would lose whatever a caller adds to it.
    EXPECT_EQ(H::GetParams(&C), C.Params());
    EXPECT_EQ(H::GetIndexs(&C), C.Indexs());
    EXPECT_EQ(H::GetRelatorios(&C), C.Relatorios());
    EXPECT_EQ(H::GetIndexDefs(&C), C.IndexDefs());

    // NOME is both the indexed field and the descending field. Descending puts "um" before "dois",
    // while ascending order and insertion order both start with "dois", so the check below can't
    // pass by accident.
    H::AddIndex(&C, QStringLiteral("ixNome"), QStringLiteral("NOME"), {}, QStringLiteral("NOME"));
    H::SetIndexName(&C, QStringLiteral("ixNome"));
    EXPECT_EQ(H::GetIndexName(&C), QStringLiteral("ixNome"));
    C.First();
    EXPECT_EQ(C.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("um"));  // descending
    H::SetIndexFieldNames(&C, QStringLiteral("CODIGO"));
    EXPECT_EQ(H::GetIndexFieldNames(&C), QStringLiteral("CODIGO"));
    ASSERT_EQ(H::GetIndexFieldCount(&C), 1);
    EXPECT_EQ(H::GetIndexField(&C, 0)->FieldName(), QStringLiteral("CODIGO"));
    // After SetKey the assignment fills the search key and not the current row. GotoKey then looks
    // for CODIGO = 2 under the CODIGO order chosen above and moves to "dois".
    H::SetKey(&C);
    C.FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(2);
    EXPECT_TRUE(H::GotoKey(&C));
    EXPECT_EQ(C.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("dois"));
    // EditKey reopens the existing key for change. No row has CODIGO 9, so GotoKey must answer
    // false.
    H::EditKey(&C);
    C.FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(9);
    EXPECT_FALSE(H::GotoKey(&C));
    H::DeleteIndex(&C, QStringLiteral("ixNome"));

    bool Chamado = false;
    H::SetOnFetchLocate(&C, [&](const QString&, const QVariant&) { Chamado = true; });
    // The handler is fetched through the helper and called on the spot; the flag proves it is the
    // same one that was set.
    H::GetOnFetchLocate(&C)(QString(), QVariant());
    EXPECT_TRUE(Chamado);

    C.LogChanges();
    C.Edit();
    C.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("novo"));
    C.Post();
    // The edit to "novo" is already posted at this point, so it is the change log that has to be
    // undone. The count is read from the dataset itself, not through the helper.
    H::CancelUpdates(&C);
    EXPECT_EQ(C.ChangeCount(), 0);
    H::EmptyDataSet(&C);
    EXPECT_TRUE(C.IsEmpty());
}

// For a class without a given feature the helper's setters do nothing and its getters return an
// empty, false or null answer; none of them raises. The memory table still forwards Caption and
// IndexFieldNames.
TEST(nDataSetHelperTest, MemoryTableAndOtherClassesAnswerNeutrally) {
    TnClientDataSetMem M;
    Criar(M);
    M.Caption = QStringLiteral("Memória");
    // The memory table has a CadCons member, yet the helper answers empty for it below, so having
    // the member isn't enough for a value to be forwarded.
    M.CadCons = QStringLiteral("cad");
    M.SetIndexFieldNames(QStringLiteral("NOME"));
    EXPECT_EQ(H::GetCaption(&M), QStringLiteral("Memória"));
    EXPECT_EQ(H::GetCadCons(&M), QString());
    EXPECT_EQ(H::GetIndexFieldNames(&M), M.IndexFieldNames());
    // The table was given "NOME" and reports "NOME:N"; the helper must pass on the table's own
    // form and not the text that was set.
    EXPECT_EQ(H::GetIndexFieldNames(&M), QStringLiteral("NOME:N"));

    TkbmMemTable T;
    Criar(T);
    // The element type is spelled out because &M and &T are pointers to different classes and the
    // list could not be deduced.
    for (TDataSet* D : std::initializer_list<TDataSet*>{&M, &T}) {
        H::AddIndex(D, QStringLiteral("ix"), QStringLiteral("NOME"));
        H::CancelRange(D);
        H::CancelUpdates(D);
        H::DeleteIndex(D, QStringLiteral("ix"));
        H::EditKey(D);
        // Must be ignored here: the count of 2 after the run of calls shows that neither this nor
        // the other setters touched the rows.
        H::EmptyDataSet(D);
        H::GotoNearest(D);
        H::MergeChangeLog(D);
        H::SaveToFile(D, QStringLiteral("nada.xml"), dfXML);
        H::SetDefaultFields(D, true);
        H::SetIndexName(D, QStringLiteral("ix"));
        H::SetKey(D);
        H::SetKeyFieldCount(D, 1);
        H::SetOnFetchLocate(D, {});
        H::SetPrepared(D, true);
        EXPECT_EQ(D->RecordCount(), 2);
        EXPECT_FALSE(H::GetAutoInsert(D));
        EXPECT_FALSE(H::GotoKey(D));
        // Still false although SetPrepared was called with true just above.
        EXPECT_FALSE(H::GetPrepared(D));
        EXPECT_EQ(H::GetCamposIndice(D), QString());
        EXPECT_EQ(H::GetCommandText(D), QString());
        EXPECT_EQ(H::GetIndexName(D), QString());
        EXPECT_EQ(H::GetMasterFields(D), QString());
        EXPECT_EQ(H::GetMsgDelete(D), QString());
        EXPECT_EQ(H::GetOrdemCaption(D), QString());
        EXPECT_EQ(H::GetProviderName(D), QString());
        // From here on the object getters answer null, so callers that work on a dataset of
        // unknown class have to test the result before using it.
        EXPECT_EQ(H::GetClassForm(D), nullptr);
        EXPECT_EQ(H::GetDataSource(D), nullptr);
        EXPECT_EQ(H::GetIndexDefs(D), nullptr);
        EXPECT_EQ(H::GetIndexField(D, 0), nullptr);
        EXPECT_EQ(H::GetIndexs(D), nullptr);
        EXPECT_EQ(H::GetParams(D), nullptr);
        EXPECT_EQ(H::GetRelatorios(D), nullptr);
        EXPECT_EQ(H::GetIndexFieldCount(D), 0);
        EXPECT_FALSE(H::GetOnFetchLocate(D));
        EXPECT_EQ(H::GetTipoForm(D), ntfCadScrollBox);
    }
    // Checked outside the loop because M does have a caption and index fields, while the plain
    // table has neither.
    EXPECT_EQ(H::GetCaption(&T), QString());
    EXPECT_EQ(H::GetIndexFieldNames(&T), QString());
}

TEST(nDataSetHelperTest, LocalTableOperationsForward) {
    TFDConnection Db;
    CriarLocal(Db, QStringLiteral("helper_local.sdb"));
    TnFDTable T;
    T.SetConnection(&Db);
    T.SetTableName(QStringLiteral("T"));
    T.Open();
    // Reads the field anew on each call, so it follows the cursor as the test moves it.
    auto Nome = [&] { return T.FieldByName(QStringLiteral("NOME"))->AsString(); };

    H::AddIndex(&T, QStringLiteral("ixNome"), QStringLiteral("NOME"), {}, QStringLiteral("NOME"));
    EXPECT_EQ(H::GetIndexDefs(&T), T.IndexDefs());
    ASSERT_EQ(T.IndexDefs()->Count(), 1);
    H::SetIndexName(&T, QStringLiteral("ixNome"));
    EXPECT_EQ(H::GetIndexName(&T), QStringLiteral("ixNome"));
    T.First();
    EXPECT_EQ(Nome(), QStringLiteral("um"));  // descending
    // The index fields follow the active index, so ixNome gives one field, NOME.
    ASSERT_EQ(H::GetIndexFieldCount(&T), 1);
    EXPECT_EQ(H::GetIndexField(&T, 0)->FieldName(), QStringLiteral("NOME"));
    H::SetIndexFieldNames(&T, QStringLiteral("CODIGO"));
    // Field names and an index name exclude each other: choosing CODIGO clears ixNome.
    EXPECT_EQ(H::GetIndexName(&T), QString());
    H::SetKey(&T);
    T.FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(2);
    EXPECT_TRUE(H::GotoKey(&T));
    EXPECT_EQ(Nome(), QStringLiteral("dois"));
    H::EditKey(&T);
    // The smallest CODIGO is 1, so key 0 has no exact match and GotoKey fails.
    T.FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(0);
    EXPECT_FALSE(H::GotoKey(&T));
    // The key keeps its 0, so GotoNearest lands on the first row at or after it, CODIGO 1, "um".
    H::EditKey(&T);
    H::GotoNearest(&T);
    EXPECT_EQ(Nome(), QStringLiteral("um"));
    H::SetKey(&T);
    H::SetKeyFieldCount(&T, 1);
    EXPECT_EQ(T.KeyFieldCount(), 1);
    // SetKey left the table in key-editing state; Cancel ends that before the index is deleted.
    T.Cancel();
    H::DeleteIndex(&T, QStringLiteral("ixNome"));
    EXPECT_EQ(T.IndexDefs()->Count(), 0);

    // With cached updates a posted edit waits in memory, so CancelUpdates can bring "novo" back to
    // "um" without the database having seen it.
    T.SetCachedUpdates(true);
    T.Edit();
    T.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("novo"));
    T.Post();
    H::CancelUpdates(&T);
    EXPECT_FALSE(T.UpdatesPending());
    EXPECT_EQ(Nome(), QStringLiteral("um"));
    T.SetCachedUpdates(false);

    // UTF-8 XML: the extension chooses; XML and binary are written as asked whatever the name.
    const struct {
        TDataPacketFormat Formato;
        const char* Nome;
        // Expected first byte of the file. '\0' marks the binary case, where the check is only
        // that the file doesn't start with '<'.
        char Inicio;
    } Casos[] = {{dfXMLUTF8, "local.json", '{'}, {dfXMLUTF8, "local.xml", '<'}, {dfXML, "xml.json", '<'},
                 {dfBinary, "bin.xml", '\0'}};
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Caso.Nome);
        const QString Arquivo = testutil::TempPath(QString::fromLatin1(Caso.Nome));
        H::SaveToFile(&T, Arquivo, Caso.Formato);
        const QByteArray Primeiro = Inicio(Arquivo);
        // Stops the test on a missing or empty file, since Primeiro[0] would otherwise be read out
        // of range.
        ASSERT_EQ(Primeiro.size(), 1);
        if (Caso.Inicio != '\0')
            EXPECT_EQ(Primeiro[0], Caso.Inicio);
        else
            EXPECT_NE(Primeiro[0], '<');
    }

    // What the local table lacks answers neutrally.
    H::MergeChangeLog(&T);
    H::SetDefaultFields(&T, true);
    // A real handler is given, unlike the empty one in the memory table test, and the getter must
    // still come back empty.
    H::SetOnFetchLocate(&T, [](const QString&, const QVariant&) {});
    EXPECT_FALSE(H::GetAutoInsert(&T));
    EXPECT_EQ(H::GetCamposIndice(&T), QString());
    EXPECT_EQ(H::GetIndexs(&T), nullptr);
    EXPECT_EQ(H::GetMsgDelete(&T), QString());
    EXPECT_FALSE(H::GetOnFetchLocate(&T));
    EXPECT_EQ(H::GetOrdemCaption(&T), QString());
    EXPECT_EQ(H::GetRelatorios(&T), nullptr);
    EXPECT_EQ(H::GetDataSource(&T), nullptr);
    EXPECT_EQ(H::GetMasterFields(&T), QString());

    H::EmptyDataSet(&T);
    EXPECT_TRUE(T.IsEmpty());
    // Counted with a query on the connection, which shows that emptying the table deleted the rows
    // in the database and not just in the dataset.
    EXPECT_EQ(bancoteste::Contar(Db, QStringLiteral("T")), 0);
}

TEST(nDataSetHelperTest, PreparedReachesTheQueriesAndTheLocalTable) {
    // Declared before the datasets so that it is destroyed after them.
    TnSQLConnection Db;
    CriarLocal(Db, QStringLiteral("helper_prepared.sdb"));
    TnFDQuery Q;
    Q.SetSQLConnection(&Db);
    Q.SetCommandText(QStringLiteral("select * from T"));
    TnSQLDataSet S;
    S.SetSQLConnection(&Db);
    S.SetCommandText(QStringLiteral("select NOME from T"));
    TnFDTable T;
    T.SetConnection(&Db);
    T.SetTableName(QStringLiteral("T"));
    TkbmMemTable Outra;
    for (TDataSet* D : std::initializer_list<TDataSet*>{&Q, &S, &T}) {
        EXPECT_FALSE(H::GetPrepared(D));
        H::SetPrepared(D, true);
        EXPECT_TRUE(H::GetPrepared(D));
        // The state is also read from the dataset itself, so the helper can't pass by merely
        // remembering the value. The cast holds because the three classes in the list derive from
        // TFDDataSet.
        EXPECT_TRUE(static_cast<TFDDataSet*>(D)->Prepared());
        H::SetPrepared(D, false);
        EXPECT_FALSE(static_cast<TFDDataSet*>(D)->Prepared());
    }
    H::SetPrepared(&Outra, true);
    EXPECT_FALSE(H::GetPrepared(&Outra));
}

TEST(nDataSetHelperTest, LoadingADocumentInsertsEachRowAtTheCurrentPosition) {
    TnClientDataSet C;
    Criar(C);
    // Values are matched to fields by position. The count of 2 shows that the rows from Criar were
    // replaced, since keeping them would give 4.
    H::CarregarDadosDocVariant(
        &C, Documento(QVariantList{QVariantList{1, QStringLiteral("A")}, QVariantList{2, QStringLiteral("B")}}));
    ASSERT_EQ(C.RecordCount(), 2);
    EXPECT_FALSE(C.ControlsDisabled());
    C.First();
    // Row B was inserted at the position of row A and so stands before it: a document loaded as A,
    // B reads back as B, A.
    EXPECT_EQ(C.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("B"));

    // Null data isn't an error: the load clears the dataset and adds nothing.
    H::CarregarDadosDocVariant(&C, Documento(QVariant()));
    EXPECT_TRUE(C.IsEmpty());

    // A row longer than the fields: the field-index error at position 2, the first row stays.
    const QString Erro = ErroDe([&] {
        H::CarregarDadosDocVariant(&C, Documento(QVariantList{QVariantList{1, QStringLiteral("A")},
                                                              QVariantList{2, QStringLiteral("B"), 3}}));
    });
    EXPECT_FALSE(Erro.isEmpty());
    // Row A was already posted when the third value of row B found no field, so one row remains.
    EXPECT_EQ(C.RecordCount(), 1);
    EXPECT_FALSE(C.ControlsDisabled());
    // The half-filled insert of row B must not stay open after the error.
    EXPECT_EQ(C.State(), dsBrowse);

    // Wrong at three depths: the document is plain text, data is text and not a list, a row is
    // text and not a list. Each must raise and still leave the controls enabled.
    for (const QVariant& Ruim : {QVariant(QStringLiteral("texto")), QVariant(Documento(QStringLiteral("x"))),
                                 QVariant(Documento(QVariantList{QStringLiteral("linha")}))}) {
        EXPECT_FALSE(ErroDe([&] { H::CarregarDadosDocVariant(&C, Ruim); }).isEmpty());
        EXPECT_FALSE(C.ControlsDisabled());
    }
}

}  // namespace
