/*
 * Supplies the client and order model the selection tests run on, and answers modal dialogs so the
 * tests need no user. A TClientDefinition builds its model first, attaches it to the definition
 * and then adds table CLI to the first selection, so the table has a model to bind to. A
 * TListAnswer works through the hook in nUtil::RespostaDialogoModal, which is shared state: the
 * constructor installs the handler and the destructor removes it.
 */
#include "tests/query/QueryFixture.h"

#include "core/nUtil/Ganchos.h"
#include "platform/classes/StringList.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nInputDlg_U.h"
#include "ui/nListBox_U.h"
#include "ui/nMessageDlg_U.h"

std::unique_ptr<TnpqModel> MakeClientModel() {
    auto Model = std::make_unique<TnpqModel>();
    // CreateTable and CreateField return an index, which Tables and Fields turn into the object to
    // set up further.
    TnpqTable* Cli = Model->Tables(Model->CreateTable(QStringLiteral("BASE"), QStringLiteral("CLIENTES"),
                                                      QStringLiteral("CLI")));
    Cli->CreateField(QStringLiteral("CODIGO"), QStringLiteral("Codigo"), ftInteger, 4);
    TnpqField* Nome = Cli->Fields(Cli->CreateField(QStringLiteral("NOME"), QStringLiteral("Nome"), ftString, 40));
    Nome->SetCaption(QStringLiteral("Razão"));
    Nome->SetMask(QStringLiteral("!"));
    Nome->SetAlignment(taCenter);
    TnpqField* Uf = Cli->Fields(Cli->CreateField(QStringLiteral("UF"), QStringLiteral("UF"), ftString, 2));
    Uf->SetCtrlNames(QStringLiteral("São Paulo;Rio;Minas"));
    Uf->SetCtrlValues(QStringLiteral("SP;RJ;MG"));
    Cli->Fields(Cli->CreateField(QStringLiteral("CALC"), QStringLiteral("Calc"), ftFloat, 8))->SetIsPersistent(false);

    TnpqTable* Ped = Model->Tables(Model->CreateTable(QStringLiteral("BASE"), QStringLiteral("PEDIDOS"),
                                                      QStringLiteral("PED")));
    Ped->CreateField(QStringLiteral("CODEMP"), QStringLiteral("CodEmp"), ftInteger, 4);
    Ped->CreateField(QStringLiteral("CODCLI"), QStringLiteral("CodCli"), ftInteger, 4);
    Ped->CreateField(QStringLiteral("NUMERO"), QStringLiteral("Numero"), ftInteger, 4);
    return Model;
}

TListAnswer::TListAnswer(Integer Choice) : FChoice(Choice) {
    // The handler captures this and writes into its lists, so it must not outlive the object; that
    // is why the class cannot be copied and the destructor clears the hook.
    nUtil::RespostaDialogoModal.Definir([this](TCustomForm* Form, bool& Show) -> Integer {
        Show = false;
        if (auto* List = dynamic_cast<TnListBoxForm*>(Form)) {
            Captions.append(List->Caption());
            TStrings* Items = List->nListBox()->Items();
            for (Integer I = 0; I < Items->Count(); ++I) {
                Lines.append(Items->Strings(I));
            }
            // Caption and lines are recorded before this test, so a cancelled dialog can still be
            // checked.
            if (FChoice < 0) {
                return mrCancel;
            }
            List->nListBox()->SetItemIndex(FChoice);
            return mrOk;
        }
        // Forms other than the list dialog are answered with mrOk whatever FChoice is.
        auto* Message = dynamic_cast<TnMessageForm*>(Form);
        Messages.append(Message != nullptr ? Message->GetMessage() : QStringLiteral("(not a message form)"));
        return mrOk;
    });
}

TListAnswer::~TListAnswer() {
    nUtil::RespostaDialogoModal.Limpar();
}

TClientDefinition::TClientDefinition() {
    Def.SetDataModel(Model.get());
    Q = Def.Queries(0);
    Q->AddTable(QStringLiteral("CLI"), QStringLiteral("Cli"));
}

TARNEX_IMPLEMENT_CLASS(TTesteModuloParams) {}
