// The reconcile dialog over real failed applies on PostgreSQL: its columns and actions by update
// kind and current values, the filters of its rows, the editing of new values with "Corrigir",
// and what TratarErroReconciliacao answers; the value texts of a variant by field type.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QTableView>
#include <vector>

#include "forms/nFrmReconcileError_U.h"
#include "platform/rtl/Variant.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/forms/CadastroBanco.h"
#include "tests/support/MessageScript.h"

using cadastroteste::TdmCadCliente;

namespace {

// Comparing as std::string lets gtest print readable text when a check fails. toStdString gives
// UTF-8, so the accented literals in the tests have to be UTF-8 too.
std::string S(const QString& T) {
    return T.toStdString();
}

// The grid's title row, "|"-joined.
std::string Titulos(const TStringGrid& G) {
    QStringList L;
    for (Integer C = 0; C < G.ColCount(); ++C) {
        L << G.Cells(C, 0);
    }
    return S(L.join(u'|'));
}

// The captions are joined in the group's order, so one comparison pins both which actions are
// offered and at which index each one stands.
std::string Acoes(const TRadioGroup& R) {
    QStringList L;
    for (Integer I = 0; I < R.Items()->Count(); ++I) {
        L << R.Items()->Strings(I);
    }
    return S(L.join(u'|'));
}

// The data row of field Nome; -1 when not shown.
Integer Linha(const TStringGrid& G, const QString& Nome) {
    // Starts at 1 because row 0 holds the titles. The result is tied to the rows shown at that
    // moment, so a change of filter can make it stale.
    for (Integer R = 1; R < G.RowCount(); ++R) {
        if (G.Cells(0, R).compare(Nome, Qt::CaseInsensitive) == 0) {
            return R;
        }
    }
    return -1;
}

// Selects the cell before asking for its flags, so whatever the form does on a change of selection
// has already happened. The selection stays on that cell afterwards.
bool Editavel(TStringGrid& G, Integer C, Integer R) {
    G.SetCol(C);
    G.SetRow(R);
    // The model takes the row first, while this helper and Cells take the column first.
    const QModelIndex I = G.TableView()->model()->index(R, C);
    return (G.TableView()->model()->flags(I) & Qt::ItemIsEditable) != 0;
}

// Types into a cell as the grid's editor does.
void Digitar(TStringGrid& G, Integer C, Integer R, const QString& Texto) {
    G.TableView()->model()->setData(G.TableView()->model()->index(R, C), Texto, Qt::EditRole);
}

class FrmReconcileErrorTest : public testutil::TScriptedFixture {
protected:
    void SetUp() override {
        // The module owns the dataset and CDS only borrows it, so CDS must not be used once DM is
        // reset. The handler runs inside ApplyUpdates when a row fails; it returns the dialog's
        // answer to the dataset and keeps a copy in Respostas for the test.
        DM = std::make_unique<TdmCadCliente>();
        DM->SetName(QStringLiteral("dmCadCliente"));
        CDS = DM->nClientDataSet;
        CDS->Open();
        CDS->OnReconcileError = [this](TClientDataSet* D, EReconcileError* E, TUpdateKind K, TReconcileAction& A) {
            A = nFrmReconcileError_U::TratarErroReconciliacao(D, K, E);
            Respostas.push_back(A);
        };
    }
    void TearDown() override {
        // The module goes first, while the scripted fixture and the database are both still there.
        DM.reset();
        testutil::TScriptedFixture::TearDown();
    }
    // The next dialog: Acao runs on it.
    void Quando(std::function<void(TnFrmReconcileError&)> Acao) {
        // Acao is captured by copy because it runs after Quando has returned, when ApplyUpdates
        // opens the dialog. A failed ASSERT leaves just this lambda, so the test body still goes
        // on.
        Script.ExpectModal().Do([Acao](TModalWindow& W) {
            auto* F = dynamic_cast<TnFrmReconcileError*>(&W);
            ASSERT_NE(F, nullptr);
            Acao(*F);
        });
    }

    // Declared before DM: members are destroyed in reverse order, so the database outlives the
    // module even if TearDown did not reset it.
    cadastroteste::TBanco Banco{true};
    std::unique_ptr<TdmCadCliente> DM;
    TnClientDataSet* CDS = nullptr;
    std::vector<TReconcileAction> Respostas;
};

TEST_F(FrmReconcileErrorTest, ADeleteWithCurrentValuesShowsOriginalAndConflictingAndCancelWinsOverTheChoice) {
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 1, {}));
    // Client 1 is still referenced through FK_PEDIDO_CLIENTE, so the database refuses the delete.
    // The row is still there to be read back, which is why a conflicting column and all four
    // actions appear.
    CDS->Delete();
    Quando([](TnFrmReconcileError& F) {
        EXPECT_EQ(S(F.Caption()), "Erro de Atualização - nClientDataSet");
        EXPECT_EQ(S(F.Label1->Caption()), "Tipo Alterção:");
        EXPECT_EQ(S(F.Label3->Caption()), "Messagem de Erro:");
        EXPECT_EQ(S(F.UpdateType->Caption()), "Deletando");
        EXPECT_TRUE(F.ErrorMsg->Text().contains(QStringLiteral("FK_PEDIDO_CLIENTE"), Qt::CaseInsensitive))
            << S(F.ErrorMsg->Text());
        EXPECT_EQ(Titulos(*F.UpdateData), "Nome do Campo|Valor Original|Valor Conflitante");
        EXPECT_EQ(Acoes(*F.ActionGroup), "Cancelar|Corrigir|Atualizar|Mesclar");
        EXPECT_EQ(F.ActionGroup->ItemIndex(), 0);
        EXPECT_TRUE(F.ConflictsOnly->Enabled());
        EXPECT_TRUE(F.ConflictsOnly->Checked());
        EXPECT_FALSE(F.ChangedOnly->Enabled());
        const Integer Nome = Linha(*F.UpdateData, QStringLiteral("NOME"));
        ASSERT_GT(Nome, 0);
        EXPECT_EQ(S(F.UpdateData->Cells(1, Nome)), "Ana");
        EXPECT_EQ(S(F.UpdateData->Cells(2, Nome)), "Ana");
        const Integer Foto = Linha(*F.UpdateData, QStringLiteral("FOTO"));
        ASSERT_GT(Foto, 0);
        EXPECT_EQ(S(F.UpdateData->Cells(1, Foto)), "(Binario)");
        // No column takes edits while deleting, whatever the action.
        F.SetAction(raCorrect);
        EXPECT_FALSE(Editavel(*F.UpdateData, 1, Nome));
        // "Corrigir" is selected at this point, yet the answer expected below is raCancel: the
        // button decides, not the radio group.
        TLiveWindow(F).Click(QStringLiteral("CancelBtn"));
    });
    // The scripted dialog opens inside this call, so Quando has to come before it. The -1 sets no
    // limit on errors, and the result is the number of rows that failed.
    EXPECT_EQ(CDS->ApplyUpdates(-1), 1);
    ASSERT_EQ(Respostas.size(), 1u);
    EXPECT_EQ(Respostas[0], raCancel);
    // Pins the ordinal as well, so reordering the enumeration fails here even though the names
    // still match.
    EXPECT_EQ(static_cast<int>(Respostas[0]), 4);
    // Cancelled: the row is back and nothing is pending.
    EXPECT_EQ(CDS->ChangeCount(), 0);
    EXPECT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 1, {}));
}

TEST_F(FrmReconcileErrorTest, ADeleteWithoutCurrentValuesOffersCancelAndCorrectOnly) {
    // Another user gave the row another key: the delete finds nothing and nothing is read back.
    // Its picture is read before (a delete sends every value of the row).
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 3, {}));
    (void)CDS->FieldByName(QStringLiteral("FOTO"))->AsString();
    Banco.Executar(QStringLiteral("update {s}CLIENTE set CODIGO = 30 where CODIGO = 3"));
    // The dataset still finds 3 because it works on its own copy of the rows; the update above
    // changed the table alone.
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 3, {}));
    CDS->Delete();
    Quando([](TnFrmReconcileError& F) {
        EXPECT_EQ(Titulos(*F.UpdateData), "Nome do Campo|Valor Original");
        EXPECT_EQ(Acoes(*F.ActionGroup), "Cancelar|Corrigir");
        // Column 0 holds the field names, so 0 can stand for "no such column" without clashing
        // with a value column.
        EXPECT_EQ(F.CurColIdx(), 0);
        EXPECT_FALSE(F.ConflictsOnly->Enabled());
        EXPECT_FALSE(F.ConflictsOnly->Checked());
        EXPECT_EQ(S(F.UpdateData->Cells(1, Linha(*F.UpdateData, QStringLiteral("CPF")))), "333");
        // Every field unchanged in the database's row: none left to show.
        F.ConflictsOnly->SetChecked(true);
        // Two rows are the titles plus one placeholder: an empty result still leaves one data row,
        // with the marker in its first cell and nothing in the second.
        EXPECT_EQ(F.UpdateData->RowCount(), 2);
        EXPECT_EQ(S(F.UpdateData->Cells(0, 1)), "<Sem Registros>");
        EXPECT_EQ(S(F.UpdateData->Cells(1, 1)), "");
        F.SetAction(raCorrect);
        TLiveWindow(F).Click(QStringLiteral("OKBtn"));
    });
    EXPECT_EQ(CDS->ApplyUpdates(-1), 1);
    ASSERT_EQ(Respostas.size(), 1u);
    EXPECT_EQ(Respostas[0], raCorrect);
}

TEST_F(FrmReconcileErrorTest, CorrigirEditsOnlyNewValuesKeepsThemAcrossActionsAndWritesThemOnOk) {
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 2, {}));
    CDS->Edit();
    CDS->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Bia Souza"));
    // This CPF makes the update fail. The same row with 444 goes through at the end, so the new
    // name is not the obstacle.
    CDS->FieldByName(QStringLiteral("CPF"))->SetAsString(QStringLiteral("111"));
    CDS->Post();
    Quando([](TnFrmReconcileError& F) {
        EXPECT_EQ(S(F.UpdateType->Caption()), "Alterando");
        EXPECT_EQ(Titulos(*F.UpdateData), "Nome do Campo|Alterando Valor|Valor Conflitante|Valor Original");
        TStringGrid& G = *F.UpdateData;
        const Integer Cpf = Linha(G, QStringLiteral("CPF"));
        const Integer Uf = Linha(G, QStringLiteral("UF"));
        const Integer Foto = Linha(G, QStringLiteral("FOTO"));
        ASSERT_GT(Cpf, 0);
        ASSERT_GT(Uf, 0);
        ASSERT_GT(Foto, 0);
        // "Cancelar" first: no new values.
        EXPECT_EQ(S(G.Cells(1, Cpf)), "<Não alterado>");
        EXPECT_EQ(S(G.Cells(3, Cpf)), "222");
        EXPECT_FALSE(Editavel(G, 1, Cpf));
        F.SetAction(raMerge);
        EXPECT_EQ(S(G.Cells(1, Cpf)), "111");
        // UF was not edited, so it has no new value even under "Mesclar", while the CPF shows 111.
        EXPECT_EQ(S(G.Cells(1, Uf)), "<Não alterado>");
        // A picture that was not edited shows the unchanged marker, not "(Binario)": having no new
        // value counts before the field type. Its original value, one line below, does show the
        // type text.
        EXPECT_EQ(S(G.Cells(1, Foto)), "<Não alterado>");
        EXPECT_EQ(S(G.Cells(3, Foto)), "(Binario)");
        // Changed only: the unchanged fields go.
        F.ChangedOnly->SetChecked(true);
        EXPECT_EQ(Linha(G, QStringLiteral("UF")), -1);
        EXPECT_GT(Linha(G, QStringLiteral("NOME")), 0);
        // Cpf, Uf and Foto were looked up in the unfiltered grid, so the full list must be back
        // before those row numbers are used again.
        F.ChangedOnly->SetChecked(false);

        F.SetAction(raCorrect);
        EXPECT_TRUE(Editavel(G, 1, Cpf));
        EXPECT_FALSE(Editavel(G, 2, Cpf));
        EXPECT_FALSE(Editavel(G, 3, Cpf));
        // Column 1 is asked a second time, after the two read-only columns, to show that visiting
        // them does not leave the grid locked.
        EXPECT_TRUE(Editavel(G, 1, Cpf));
        // The typed 444 has to survive two changes of action: "Cancelar" hides it behind the
        // marker, "Atualizar" follows, and going back to "Corrigir" shows it again.
        Digitar(G, 1, Cpf, QStringLiteral("444"));
        F.SetAction(raCancel);
        EXPECT_EQ(S(G.Cells(1, Cpf)), "<Não alterado>");
        F.SetAction(raRefresh);
        // The database's value in place of the original.
        EXPECT_EQ(S(G.Cells(3, Linha(G, QStringLiteral("NOME")))), "Bia");
        F.SetAction(raCorrect);
        EXPECT_EQ(S(G.Cells(1, Cpf)), "444");
        TLiveWindow(F).Click(QStringLiteral("OKBtn"));
    });
    // Still counts one error: the corrected values are put in the dataset but are not sent again
    // within the same call.
    EXPECT_EQ(CDS->ApplyUpdates(-1), 1);
    ASSERT_EQ(Respostas.size(), 1u);
    EXPECT_EQ(Respostas[0], raCorrect);
    // The corrected row is still to be sent, and goes through now.
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 2, {}));
    // Unlike a cancelled row, a corrected one keeps its pending change. The second ApplyUpdates
    // sends it, with no dialog scripted because none is expected.
    EXPECT_EQ(CDS->ChangeCount(), 1);
    EXPECT_EQ(CDS->FieldByName(QStringLiteral("CPF"))->AsString(), QStringLiteral("444"));
    EXPECT_EQ(CDS->ApplyUpdates(-1), 0);
    EXPECT_EQ(Banco.Valor(QStringLiteral("CPF"), 2), QStringLiteral("444"));
    // The name was not touched in the dialog, so this shows that the correction keeps the user's
    // other edits.
    EXPECT_EQ(Banco.Valor(QStringLiteral("NOME"), 2), QStringLiteral("Bia Souza"));
}

TEST_F(FrmReconcileErrorTest, AnInsertShowsItsNewValuesWithoutARowOfTheDatabase) {
    CDS->Append();
    // Key 1 is already taken by an existing client, so the insert fails.
    CDS->FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(1);
    CDS->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Outra"));
    CDS->Post();
    Quando([](TnFrmReconcileError& F) {
        EXPECT_EQ(S(F.UpdateType->Caption()), "Inserindo");
        EXPECT_EQ(Titulos(*F.UpdateData), "Nome do Campo|Inserindo Valor");
        EXPECT_EQ(Acoes(*F.ActionGroup), "Cancelar|Corrigir");
        // An inserted row has no earlier values, so there is no original column and its index is
        // 0.
        EXPECT_EQ(F.OldColIdx(), 0);
        EXPECT_TRUE(F.ChangedOnly->Enabled());
        F.SetAction(raCorrect);
        const Integer Nome = Linha(*F.UpdateData, QStringLiteral("NOME"));
        EXPECT_EQ(S(F.UpdateData->Cells(1, Nome)), "Outra");
        // Closing with mrCancel answers raCancel just as the button does, even with "Corrigir"
        // selected. The inserted row is then dropped, which leaves the change count at 0.
        TLiveWindow(F).Close(mrCancel);
    });
    EXPECT_EQ(CDS->ApplyUpdates(-1), 1);
    ASSERT_EQ(Respostas.size(), 1u);
    EXPECT_EQ(Respostas[0], raCancel);
    EXPECT_EQ(CDS->ChangeCount(), 0);
}

// The cases fix an order of precedence. An unassigned variant gives the marker whatever the type;
// then the type decides for binary, ADT and array fields; the value itself counts last. So
// QVariant() in a blob reads "<Não alterado>", Null in a blob reads "(Binario)", and Null in a
// string reads as empty.
TEST(FrmReconcileErrorTextoTest, ValueTextsByFieldType) {
    struct TCaso {
        QVariant Valor;
        TFieldType Tipo;
        const char* Texto;
    } Casos[] = {
        {QVariant(), ftString, "<Não alterado>"},
        {QVariant(), ftBlob, "<Não alterado>"},
        {rtl::Null(), ftBlob, "(Binario)"},
        {QByteArray("xy"), ftVarBytes, "(Binario)"},
        {QStringLiteral("a"), ftGraphic, "(Binario)"},
        {QStringLiteral("a"), ftADT, "(ADT)"},
        {QStringLiteral("a"), ftArray, "(Array)"},
        {rtl::Null(), ftString, ""},
        {QStringLiteral("texto"), ftMemo, "texto"},
        {42, ftInteger, "42"},
    };
    for (const TCaso& C : Casos) {
        // The expected text is added to the message so that a failure tells which case it came
        // from.
        EXPECT_EQ(S(nFrmReconcileError_U::TextoValor(C.Valor, C.Tipo)), C.Texto) << C.Texto;
    }
}

}  // namespace
