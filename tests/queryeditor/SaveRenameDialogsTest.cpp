// The save-method question and the table properties dialog, shown modally and driven by the
// script by control name. Headless.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/os/Keys.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass.h"
#include "queryeditor/npqFrmRename.h"
#include "queryeditor/npqFrmSave.h"
#include "queryeditor/npqJoinsEditor.h"
#include "tests/query/QueryFixture.h"
#include "tests/query/SchemaFixture.h"
#include "tests/queryeditor/HelpRecorder.h"
#include "tests/support/MessageScript.h"

namespace {

// Packs position and size into one string, "left,top widthxheight", such as "8,88 89x25", so a
// single comparison covers four numbers and a failure prints the whole rectangle.
std::string Bounds(const TControl* C) {
    return std::to_string(C->Left()) + "," + std::to_string(C->Top()) + " " + std::to_string(C->Width()) + "x" +
           std::to_string(C->Height());
}

// Without CustomizeWindowHint Qt gives a window its default title bar, close button included, so a
// missing hint counts as having the box. Once the hint is set, only the buttons asked for by flag
// appear, and WindowCloseButtonHint decides.
bool HasCloseBox(const TCustomForm& Form) {
    const Qt::WindowFlags Flags = Form.Widget()->windowFlags();
    return !Flags.testFlag(Qt::CustomizeWindowHint) || Flags.testFlag(Qt::WindowCloseButtonHint);
}

// The user's click on item Index of a radio group.
void ClickItem(TRadioGroup* Group, Integer Index) {
    // Clicks the Qt button behind the item instead of setting ItemIndex, so the path of a real
    // click is tested. The cast is unchecked: Index must name an existing item. Qt ignores click()
    // on a disabled button, so the group has to be enabled first.
    static_cast<QAbstractButton*>(Group->Buttons(Index)->Widget())->click();
}

// Toggles the box as a user would. On a disabled box Qt's click() does nothing, so callers first
// pick a cursor type that enables it.
void ClickBox(TCheckBox* Box) {
    static_cast<QAbstractButton*>(Box->Widget())->click();
}

class SaveRenameDialogs : public testutil::TScriptedFixture {};

// --- Save method --------------------------------------------------------------------------------------

TEST_F(SaveRenameDialogs, SaveMethodLayoutCaptionsAndTabOrder) {
    TfrmnpqSave D;
    EXPECT_EQ(S(D.Caption()), "Salvar Método");
    EXPECT_EQ(S(D.labMsg->Caption()), "Salvar mudanças para:");
    // The two captions are joined with a bar so that one comparison checks both.
    EXPECT_EQ(S(D.optForm->Caption() + u'|' + D.optFile->Caption()),
              "um componente em uma forma?|um arquivo de sistema operacional?");
    EXPECT_EQ(D.ClientWidth(), 297);
    EXPECT_EQ(D.ClientHeight(), 119);
    EXPECT_EQ(D.labMsg->Left(), 48);
    EXPECT_EQ(D.labMsg->Top(), 8);
    EXPECT_TRUE(D.labMsg->WordWrap());
    EXPECT_EQ(Bounds(D.optForm), "48,32 241x17");
    EXPECT_EQ(Bounds(D.optFile), "48,56 241x17");
    // Both captions fit their buttons.
    for (TRadioButton* R : {D.optForm, D.optFile}) {
        // The width the Qt widget asks for has to stay under the 241 pixels laid out, or the
        // caption would be cut off.
        EXPECT_LT(R->Widget()->sizeHint().width(), R->Width()) << S(R->Caption());
    }
    const struct {
        TButton* Button;
        const char* Caption;
        const char* At;
        TModalResult Result;
    } Buttons[] = {{D.cmdOK, "&Sim", "8,88 89x25", mrOk},
                   {D.cmdNo, "&Não", "104,88 89x25", mrNo},
                   {D.cmdCancel, "&Cancelar", "200,88 89x25", mrCancel}};
    // Counts up with the table below, so the tab order must follow the rows: OK 0, No 1, Cancel 2.
    // The rows also run left to right: 8 + 89 = 97, then a gap of 7 before the next button at 104.
    Integer Order = 0;
    for (const auto& B : Buttons) {
        EXPECT_EQ(S(B.Button->Caption()), B.Caption);
        EXPECT_EQ(Bounds(B.Button), B.At) << B.Caption;
        EXPECT_EQ(B.Button->ModalResult(), B.Result) << B.Caption;
        EXPECT_EQ(B.Button->TabOrder(), Order++) << B.Caption;
        // With no cancel button Escape has nothing to press; the Escape case in SaveMethodAnswers
        // depends on this.
        EXPECT_FALSE(B.Button->Cancel()) << B.Caption;
    }
    EXPECT_EQ(D.BorderStyle(), bsDialog);
    EXPECT_TRUE(D.BorderIcons().Empty());
    EXPECT_FALSE(HasCloseBox(D));
    EXPECT_EQ(D.Position(), poScreenCenter);
    EXPECT_EQ(S(D.Font()->Name()), "MS Sans Serif");
    EXPECT_EQ(D.Font()->Height(), -11);
}

TEST_F(SaveRenameDialogs, SaveMethodOptionsSetStatusAndSwapThePictures) {
    TfrmnpqSave D;
    EXPECT_TRUE(D.optForm->Checked());
    // Status already matches the option ticked at the start, so pressing OK without touching
    // anything yields 1.
    EXPECT_EQ(D.Status, 1);
    for (TImage* Image : {D.imgForm, D.imgFile}) {
        EXPECT_EQ(Image->Left(), 8);
        EXPECT_EQ(Image->Top(), 8);
        // Sized to its picture, which the resources hold.
        ASSERT_GT(Image->Picture()->Width(), 0);
        EXPECT_EQ(Image->Width(), Image->Picture()->Width());
        EXPECT_EQ(Image->Height(), Image->Picture()->Height());
    }
    // Both images sit at 8,8 and only their visibility changes, so the swap can be seen only if
    // the two bitmaps differ.
    EXPECT_NE(D.imgForm->Picture()->Bitmap()->ToImage(), D.imgFile->Picture()->Bitmap()->ToImage());
    EXPECT_TRUE(D.imgForm->Visible());
    EXPECT_FALSE(D.imgFile->Visible());

    // The handler has to be registered before ShowModal, which returns only once the dialog has
    // closed. It runs while the dialog is open and reads D directly to check the state between
    // clicks.
    Script.ExpectModal(QStringLiteral("frmnpqSave")).Do([&](TModalWindow& W) {
        TLiveWindow Live(W);
        Live.Click(QStringLiteral("optFile"));
        // Status and picture follow the option at once, before any button is pressed.
        EXPECT_EQ(D.Status, 2);
        EXPECT_FALSE(D.imgForm->Visible());
        EXPECT_TRUE(D.imgFile->Visible());
        EXPECT_FALSE(D.optForm->Checked());
        Live.Click(QStringLiteral("optForm"));
        EXPECT_EQ(D.Status, 1);
        EXPECT_TRUE(D.imgForm->Visible());
        EXPECT_FALSE(D.imgFile->Visible());
        Live.Click(QStringLiteral("cmdOK"));
    });
    EXPECT_EQ(D.ShowModal(), mrOk);
    // Going to the file option and back leaves nothing behind: closing with OK keeps the 1 of the
    // last choice.
    EXPECT_EQ(D.Status, 1);
}

TEST_F(SaveRenameDialogs, SaveMethodAnswers) {
    // Each row pairs the modal result with the Status left after closing. OK keeps the option's
    // value, 1 for the form and 2 for the file; No replaces it with 3 and Cancel with 0, whatever
    // was chosen. In "file, Não" Status goes from 1 to 2 on the option and ends at 3.
    const struct {
        const char* Name;
        bool File;  // the file option chosen first
        std::function<void(TLiveWindow&)> Answer;
        TModalResult Result;
        Byte Status;
    } Cases[] = {
        {"Sim untouched", false, [](TLiveWindow& L) { L.Click(QStringLiteral("cmdOK")); }, mrOk, 1},
        {"file, Sim", true, [](TLiveWindow& L) { L.Click(QStringLiteral("cmdOK")); }, mrOk, 2},
        {"file, Não", true, [](TLiveWindow& L) { L.Click(QStringLiteral("cmdNo")); }, mrNo, 3},
        {"file, Cancelar", true, [](TLiveWindow& L) { L.Click(QStringLiteral("cmdCancel")); }, mrCancel, 0},
        {"form, Cancelar", false, [](TLiveWindow& L) { L.Click(QStringLiteral("cmdCancel")); }, mrCancel, 0},
        // Escape does nothing: no button is the cancel button.
        {"file, Escape then Sim", true,
         [](TLiveWindow& L) {
             L.PressKey(VK_ESCAPE);
             // mrNone means the dialog is still open after the key, which is why the OK click that
             // follows can still answer it.
             EXPECT_EQ(L.ModalResult(), mrNone);
             L.Click(QStringLiteral("cmdOK"));
         },
         mrOk, 2},
        // The window manager's close (Alt+F4) is a cancel, never the chosen save.
        {"file, window closed", true, [](TLiveWindow& L) { L.Widget().close(); }, mrCancel, 0},
        {"form, window closed", false, [](TLiveWindow& L) { L.Widget().close(); }, mrCancel, 0},
    };
    for (const auto& C : Cases) {
        // A new dialog for each row, so that no option or Status carries over from the row before.
        // It has no owner, which leaves the unique_ptr to delete it.
        std::unique_ptr<TfrmnpqSave> D(new TfrmnpqSave(nullptr));
        Script.ExpectModal(QStringLiteral("frmnpqSave")).Do([&](TModalWindow& W) {
            TLiveWindow Live(W);
            if (C.File) {
                Live.Click(QStringLiteral("optFile"));
            }
            C.Answer(Live);
        });
        EXPECT_EQ(D->ShowModal(), C.Result) << C.Name;
        // Status is read after ShowModal has returned, so closing must not destroy the form or
        // reset the answer.
        EXPECT_EQ(D->Status, C.Status) << C.Name;
    }
}

// --- Table properties ---------------------------------------------------------------------------------

TEST_F(SaveRenameDialogs, RenameLayoutAndCaptions) {
    TfrmnpqRename D;
    EXPECT_EQ(S(D.Caption()), "Renomear Tabela");
    EXPECT_EQ(D.ClientWidth(), 409);
    EXPECT_EQ(D.ClientHeight(), 191);
    EXPECT_FALSE(HasCloseBox(D));
    EXPECT_TRUE(D.KeyPreview());
    EXPECT_EQ(D.Position(), poScreenCenter);
    EXPECT_EQ(Bounds(D.Panel1), "8,8 285x177");
    // The five rows are 32 pixels apart, from 16 to 144, with the edits in one column at 96. Both
    // controls of a row must be children of Panel1, since their coordinates are relative to it.
    const struct {
        TLabel* Label;
        TEdit* Edit;
        const char* Caption;
        Integer Top;
    } Rows[] = {{D.labTableAlias, D.txtTableAlias, "Apelido da Tabela", 16},
                {D.labTableName, D.txtTableName, "Nome da Tabela", 48},
                {D.labDatabase, D.txtDatabase, "Banco de dados", 80},
                {D.Label1, D.txtIndex, "Índice", 112},
                {D.Label2, D.txtTableIndex, "Índice da Tabela", 144}};
    for (const auto& R : Rows) {
        EXPECT_EQ(S(R.Label->Caption()), R.Caption);
        EXPECT_EQ(R.Label->Parent(), D.Panel1) << R.Caption;
        EXPECT_EQ(R.Label->Left(), 8) << R.Caption;
        EXPECT_EQ(R.Edit->Parent(), D.Panel1) << R.Caption;
        EXPECT_EQ(Bounds(R.Edit), "96," + std::to_string(R.Top) + " 177x21") << R.Caption;
    }
    const struct {
        TButton* Button;
        const char* Caption;
        Integer Top;
    } Buttons[] = {{D.cmdOk, "&OK", 8}, {D.cmdCancel, "&Cancelar", 40}, {D.cmdHelp, "&Ajuda", 72},
                   {D.BitBtn1, "Mais >>", 160}};
    for (const auto& B : Buttons) {
        EXPECT_EQ(S(B.Button->Caption()), B.Caption);
        EXPECT_EQ(Bounds(B.Button), "304," + std::to_string(B.Top) + " 97x25") << B.Caption;
    }
    // The extra panel starts at 192, just under the client height of 191, so it is out of view
    // until the form grows. Its bottom edge, 192 + 129 = 321, fits the tall height of 326.
    EXPECT_EQ(Bounds(D.Panel2), "8,192 285x129");
    EXPECT_FALSE(D.Panel2->Visible());
    // Disabled as well as hidden until BitBtn1 opens the panel.
    EXPECT_FALSE(D.Panel2->Enabled());
    EXPECT_EQ(D.rgrType->Parent(), D.Panel2);
    EXPECT_EQ(Bounds(D.rgrType), "16,8 257x57");
    EXPECT_EQ(S(D.rgrType->Caption()), "Tipo de Cursor");
    EXPECT_EQ(D.rgrType->Columns(), 2);
    // The list's text ends every item with a line break, the last one too, hence the bar at the
    // end of the expected string.
    EXPECT_EQ(S(D.rgrType->Items()->Text().replace(QStringLiteral("\r\n"), QStringLiteral("|"))),
              "Off-line|On-line|Temporário|App Manager|");
    EXPECT_EQ(D.rgrType->ItemIndex(), 0);
    EXPECT_EQ(S(D.cboxReplace->Caption() + u'|' + D.cboxRemote->Caption() + u'|' + D.cboxMemory->Caption()),
              "Substituir|É Remoto|Em Memória");
    EXPECT_EQ(S(QString::number(D.cboxReplace->Left()) + u',' + QString::number(D.cboxRemote->Left()) + u',' +
                QString::number(D.cboxMemory->Left())),
              "25,106,187");
    for (TCheckBox* Box : {D.cboxReplace, D.cboxRemote, D.cboxMemory}) {
        EXPECT_EQ(Box->Top(), 74);
        EXPECT_EQ(Box->Parent(), D.Panel2);
    }
    EXPECT_EQ(S(D.Label8->Caption()), "Núm. Campos Chave Primária");
    EXPECT_EQ(D.Label8->Left(), 8);
    EXPECT_EQ(D.Label8->Top(), 96);
    EXPECT_EQ(Bounds(D.txtNumFldPK), "176,96 97x21");
}

TEST_F(SaveRenameDialogs, RenameOkChecksAliasNameAndDatabaseInOrder) {
    // Any length is taken here; the model's setters cut names to 128 when the canvas writes them.
    const QString Long(300, u'A');
    // The checks stop at the first blank field, in the order alias, name, database: the row with
    // only "PED" filled in reports the name although the database is empty too. Text made of
    // spaces alone counts as blank, but " P " passes.
    const struct {
        QString Alias;
        QString Name;
        QString Database;
        const char* Error;  // nullptr: closes with OK
    } Cases[] = {
        {"", "", "", "Erro: Apelido da Tabela não pode ser branco"},
        {"   ", "PEDIDO", "BASE", "Erro: Apelido da Tabela não pode ser branco"},
        {"PED", "", "", "Erro: Nome da Tabela não pode ser branco"},
        {"PED", " ", "BASE", "Erro: Nome da Tabela não pode ser branco"},
        {"PED", "PEDIDO", "  ", "Erro: Banco de dados não pode ser branco"},
        {"PED", "PEDIDO", "BASE", nullptr},
        {" P ", "x", "y", nullptr},
        {Long, Long, Long, nullptr},
    };
    for (const auto& C : Cases) {
        std::unique_ptr<TfrmnpqRename> D(new TfrmnpqRename(nullptr));
        D->txtTableAlias->SetText(C.Alias);
        D->txtTableName->SetText(C.Name);
        D->txtDatabase->SetText(C.Database);
        // Filled by the message box handler and compared after ShowModal returns, so it has to
        // outlive both handlers.
        QString Shown;
        Script.ExpectModal(QStringLiteral("frmnpqRename")).Do([&](TModalWindow& W) {
            TLiveWindow Live(W);
            Live.Click(QStringLiteral("cmdOk"));
            if (C.Error != nullptr) {
                // The click on OK raises the message box and comes back once that is answered. The
                // dialog must then still be open, so the handler ends it with Cancel, which gives
                // the mrCancel expected below.
                EXPECT_EQ(Live.ModalResult(), mrNone) << S(C.Alias);
                Live.Click(QStringLiteral("cmdCancel"));
            }
        });
        if (C.Error != nullptr) {
            // Registered second because the message appears second, from inside the first
            // handler's click on OK. No window name is given, so the cast is what proves it is a
            // message form. Rows that pass register nothing here, as no message is due.
            Script.ExpectModal().Do([&](TModalWindow& M) {
                auto* Msg = dynamic_cast<TnMessageForm*>(&M);
                ASSERT_NE(Msg, nullptr);
                Shown = Msg->GetMessage();
                EXPECT_EQ(Msg->Tipo(), nmtConfirmation);
                // There is a single button, so button0 is the only possible answer.
                EXPECT_EQ(Msg->Botoes().size(), 1u);
                TLiveWindow(M).Click(QStringLiteral("button0"));
            });
        }
        const TModalResult Result = D->ShowModal();
        if (C.Error != nullptr) {
            EXPECT_EQ(S(Shown), C.Error);
            EXPECT_EQ(Result, mrCancel);
        } else {
            EXPECT_EQ(Result, mrOk) << S(C.Alias);
            // The alias stays exactly as typed: " P " keeps its spaces and the 300 letters are not
            // shortened.
            EXPECT_EQ(D->txtTableAlias->Text(), C.Alias);
        }
    }
}

TEST_F(SaveRenameDialogs, RenameIndexAndKeyCountTakeOnlyDigits) {
    TfrmnpqRename D;
    Script.ExpectModal(QStringLiteral("frmnpqRename")).Do([&](TModalWindow& W) {
        TLiveWindow Live(W);
        // The key count edit lies on the extra panel, so the panel must be opened, and then a
        // cursor type chosen that enables the edit, before anything can be typed there.
        Live.Click(QStringLiteral("BitBtn1"));
        ClickItem(D.rgrType, 3);  // App Manager: the key count is enabled
        for (TEdit* Edit : {D.txtIndex, D.txtNumFldPK}) {
            const QString Name = Edit->Name();
            // Letters, the dash, the space and the dot are dropped one by one as they are typed,
            // so "1a-2 Z.9" leaves 1, 2 and 9.
            Live.Type(Name, QStringLiteral("1a-2 Z.9"));
            EXPECT_EQ(S(Edit->Text()), "129") << S(Name);
            // Backspace is held back by the digit filter as well, so the text remains "129".
            Live.PressKey(VK_BACK);
            EXPECT_EQ(S(Edit->Text()), "129") << S(Name);
            // Delete still deletes.
            Live.PressKey(VK_HOME);
            Live.PressKey(VK_DELETE);
            EXPECT_EQ(S(Edit->Text()), "29") << S(Name);
        }
        // The other edits take anything.
        Live.Type(QStringLiteral("txtTableIndex"), QStringLiteral("IDX a1"));
        // The contrast with the filtered edits: here Backspace removes the last character, turning
        // "IDX a1" into "IDX a".
        Live.PressKey(VK_BACK);
        EXPECT_EQ(S(D.txtTableIndex->Text()), "IDX a");
        Live.Click(QStringLiteral("cmdCancel"));
    });
    EXPECT_EQ(D.ShowModal(), mrCancel);
}

TEST_F(SaveRenameDialogs, RenameExtraPanelTogglesAndKeepsItsValues) {
    TfrmnpqRename D;
    Script.ExpectModal(QStringLiteral("frmnpqRename")).Do([&](TModalWindow& W) {
        TLiveWindow Live(W);
        Live.Click(QStringLiteral("BitBtn1"));
        EXPECT_TRUE(D.Panel2->Visible());
        EXPECT_TRUE(D.Panel2->Enabled());
        EXPECT_EQ(D.ClientHeight(), TfrmnpqRename::TallHeight);
        EXPECT_EQ(S(D.BitBtn1->Caption()), "Mais <<");
        // Off-line at first: nothing of the panel but the cursor type can be used.
        for (TWinControl* C : {static_cast<TWinControl*>(D.cboxReplace), static_cast<TWinControl*>(D.cboxRemote),
                               static_cast<TWinControl*>(D.cboxMemory), static_cast<TWinControl*>(D.txtNumFldPK)}) {
            EXPECT_FALSE(C->Enabled()) << S(C->Name());
        }
        // The cursor type must stay usable, as it is the way to enable the other controls.
        EXPECT_TRUE(D.rgrType->Enabled());
        ClickItem(D.rgrType, 3);
        Live.Click(QStringLiteral("cboxReplace"));
        Live.Click(QStringLiteral("cboxRemote"));
        // Ticking the remote box has just disabled this one, although the chosen type alone would
        // allow it.
        EXPECT_FALSE(D.cboxMemory->Enabled());
        Live.Type(QStringLiteral("txtNumFldPK"), QStringLiteral("3"));

        // Folding only hides and disables the panel and shrinks the form. The values set above
        // must survive, which the next opening checks.
        Live.Click(QStringLiteral("BitBtn1"));
        EXPECT_FALSE(D.Panel2->Visible());
        EXPECT_FALSE(D.Panel2->Enabled());
        EXPECT_EQ(D.ClientHeight(), TfrmnpqRename::ShortHeight);
        EXPECT_EQ(S(D.BitBtn1->Caption()), "Mais >>");

        Live.Click(QStringLiteral("BitBtn1"));
        EXPECT_TRUE(D.Panel2->Visible());
        EXPECT_EQ(D.rgrType->ItemIndex(), 3);
        EXPECT_TRUE(D.cboxReplace->Checked());
        EXPECT_TRUE(D.cboxRemote->Checked());
        EXPECT_FALSE(D.cboxMemory->Checked());
        // The lock set by the remote tick also has to survive, since opening the panel enables the
        // panel again but must not enable this box.
        EXPECT_FALSE(D.cboxMemory->Enabled());
        EXPECT_EQ(S(D.txtNumFldPK->Text()), "3");
        Live.Click(QStringLiteral("cmdCancel"));
    });
    EXPECT_EQ(D.ShowModal(), mrCancel);
    // The form's height is its client area here: 191 and 326 inside the 218 and 353 of a
    // window with its caption and borders.
    EXPECT_EQ(TfrmnpqRename::ShortHeight, 191);
    EXPECT_EQ(TfrmnpqRename::TallHeight, 326);
}

TEST_F(SaveRenameDialogs, RenameEnablingByCursorTypeAndRemoteFlag) {
    TfrmnpqRename D;
    // Opens the extra panel on a form that is never shown. The panel starts disabled, and the
    // clicks on the radio items below need it enabled.
    D.BitBtn1->Click();
    const struct {
        // Type 1 comes back after 3 to show that controls are switched off again, not just left
        // off from the start. For type 2, "-RM--" means that only the remote and memory boxes are
        // enabled.
        Integer Type;
        const char* Enabled;  // Replace, Remote, Memory, key count, its label
    } Cases[] = {{0, "-----"}, {1, "-----"}, {2, "-RM--"}, {3, "SRMKL"}, {1, "-----"}};
    for (const auto& C : Cases) {
        ClickItem(D.rgrType, C.Type);
        EXPECT_EQ(D.rgrType->ItemIndex(), C.Type);
        std::string Got;
        // Each control has a fixed place and its own letter, so a mismatch shows at once which one
        // is wrong.
        Got += D.cboxReplace->Enabled() ? 'S' : '-';
        Got += D.cboxRemote->Enabled() ? 'R' : '-';
        Got += D.cboxMemory->Enabled() ? 'M' : '-';
        Got += D.txtNumFldPK->Enabled() ? 'K' : '-';
        Got += D.Label8->Enabled() ? 'L' : '-';
        EXPECT_EQ(Got, C.Enabled) << C.Type;
    }
    // Ticking "É Remoto" takes "Em Memória" away, unticking gives it back.
    ClickItem(D.rgrType, 2);
    ClickBox(D.cboxRemote);
    EXPECT_FALSE(D.cboxMemory->Enabled());
    ClickBox(D.cboxRemote);
    EXPECT_TRUE(D.cboxMemory->Enabled());
    // A remote table filled in by the canvas keeps "Em Memória" off when the type allows it.
    D.cboxRemote->SetChecked(true);
    // Passing through type 0 disables everything, so choosing type 3 has to work out the enabling
    // afresh. The remote tick is kept while its box is disabled and still rules out the memory
    // box.
    ClickItem(D.rgrType, 0);
    ClickItem(D.rgrType, 3);
    EXPECT_TRUE(D.cboxRemote->Enabled());
    EXPECT_FALSE(D.cboxMemory->Enabled());
    // Setting the type in code applies it too, as the canvas fills the dialog before showing it.
    D.rgrType->SetItemIndex(1);
    // Type 3 had left this box enabled, so finding it disabled proves that the assignment alone,
    // without a click, applied type 1.
    EXPECT_FALSE(D.cboxRemote->Enabled());
}

TEST_F(SaveRenameDialogs, RenameHelpOpensTopic4OfTheOwnersDataModel) {
    // Declared first and so destroyed last: the canvas and the query definition below are handed
    // only a raw pointer to it.
    auto Model = MakeClientModel();
    TForm Host;
    // Created with Host as its owner, which deletes it; no delete is needed here.
    auto* Canvas = new TnpqJoinsEditor(&Host);
    Canvas->SetParent(&Host);
    Canvas->SetDataModel(Model.get());
    TnpqPowerQuery WithModel;
    WithModel.SetDataModel(Model.get());
    TnpqPowerQuery WithoutModel;
    TComponent Plain(nullptr);
    // The dialog finds the data model through its owner. Two unrelated classes that carry one both
    // lead to the help, while an owner without a model, one without the property, or no owner at
    // all must leave the click and the key without effect.
    const struct {
        const char* Name;
        TComponent* Owner;
        bool Opens;
    } Cases[] = {
        {"canvas", Canvas, true},
        {"definition", &WithModel, true},
        {"definition without a model", &WithoutModel, false},
        {"no DataModel property", &Plain, false},
        {"no owner", nullptr, false},
    };
    for (const auto& C : Cases) {
        // A new recorder for each row, so the list of opened topics starts empty.
        testutil::THelpRecorder Help;
        // The dialog has both an owner and a unique_ptr. It is destroyed at the end of each pass,
        // while the owner still exists, so the owner is not left to delete it again.
        std::unique_ptr<TfrmnpqRename> D(new TfrmnpqRename(C.Owner));
        Script.ExpectModal(QStringLiteral("frmnpqRename")).Do([&](TModalWindow& W) {
            TLiveWindow Live(W);
            Live.Click(QStringLiteral("cmdHelp"));
            // Typing puts the focus in the alias edit, which the F1 press below relies on. The
            // text is checked afterwards to show that the key added nothing to it.
            Live.Type(QStringLiteral("txtTableAlias"), QStringLiteral("A"));
            Live.PressKey(VK_F1);  // with the focus in an edit: the form previews it
            EXPECT_EQ(S(D->txtTableAlias->Text()), "A");
            Live.Click(QStringLiteral("cmdCancel"));
        });
        EXPECT_EQ(D->ShowModal(), mrCancel) << C.Name;
        // Topic 4 is expected twice, once for the help button and once for F1, joined with a bar.
        // The rows that open nothing expect no entry from either.
        EXPECT_EQ(S(Help.Opened.join(u'|')), C.Opens ? "npqUSER.HLP?contexto=4|npqUSER.HLP?contexto=4" : "")
            << C.Name;
    }
}

}  // namespace
