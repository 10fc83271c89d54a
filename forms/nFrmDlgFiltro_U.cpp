/*
 * Builds the filter dialog and runs it from the stored texts to the finished condition. ShowFiltro
 * creates one frame per field, fills the frames from the ini or from the selection module's
 * parameters, and shows the dialog modally. After OK it builds the condition from the same frames,
 * adds it to the caller's filter and saves the texts for next time. The class itself only supplies
 * the title band and the button that empties the frames; the data handling is in the free
 * functions, which reach the frames through InFraControle.
 */
#include "forms/nFrmDlgFiltro_U.h"

#include <memory>

#include "core/nUtil/Textos.h"
#include "core/nUtilArquivo/Ini.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDataSetHelper_U.h"
#include "data/util/nFraControleIntf.h"
#include "datamodules/nGanchosFrame.h"
#include "forms/nUtilForm.h"
#include "platform/classes/IniFile.h"
#include "platform/db/DataSet.h"
#include "platform/db/Params.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nButton_U.h"
#include "ui/nLabel_U.h"
#include "ui/nPanel_U.h"
#include "ui/nScrollBox_U.h"

TARNEX_IMPLEMENT_CLASS(TnFrmDlgFiltro) {
    P.Method("nBtnClearClick", &TnFrmDlgFiltro::nBtnClearClick);
}

TnFrmDlgFiltro::TnFrmDlgFiltro(TComponent* AOwner, TnAction* _AAction) : TnFrmDlgScrollBox(AOwner, _AAction) {
    NomearUnico(QStringLiteral("nFrmDlgFiltro"));
    SetCaption(QStringLiteral("Filtro"));

    nBtnClear = new TnButton(this);
    nBtnClear->SetName(QStringLiteral("nBtnClear"));
    nBtnClear->SetParent(pButtons);
    nBtnClear->SetCaption(QStringLiteral("Limpar"));
    // The offset of 81 is the button width of 75 plus a gap of 6. With OK at 300, "Limpar" starts
    // at 219 and ends at 294.
    nBtnClear->SetBounds(nBtnOk->Left() - 81, 4, 75, 25);
    nBtnClear->SetAnchors(TAnchors{akRight, akBottom});
    nBtnClear->SetTabOrder(2);
    nBtnClear->OnClick = MakeEvent(this, &TnFrmDlgFiltro::nBtnClearClick);
    // The hint is shortened to end 6 pixels before the new button, which would otherwise lie over
    // it.
    nlbHint->SetWidth(nBtnClear->Left() - nlbHint->Left() - 6);

    // The value holds blue in the high byte and red in the low one: 172 * 65536 + 95 * 256 + 26 =
    // 11296538.
    const TColor Azul = static_cast<TColor>(nFrmDlgFiltro_U::CorTitulo);
    nPanelTop = new TnPanel(this);
    nPanelTop->SetName(QStringLiteral("nPanelTop"));
    nPanelTop->SetParent(this);
    nPanelTop->SetAlign(alTop);
    nPanelTop->SetHeight(57);
    nPanelTop->SetBevelOuter(bvNone);
    nPanelTop->SetColor(Azul);

    // Created before the title, image and explanation, which share its parent and have to show on
    // top of it.
    nShape = new TShape(this);
    nShape->SetName(QStringLiteral("nShape"));
    nShape->SetParent(nPanelTop);
    nShape->SetAlign(alClient);
    nShape->Brush()->SetColor(Azul);
    nShape->Pen()->SetColor(Azul);

    nLbTitulo = new TnLabel(this);
    nLbTitulo->SetName(QStringLiteral("nLbTitulo"));
    nLbTitulo->SetParent(nPanelTop);
    nLbTitulo->SetCaption(QStringLiteral("Filtro"));
    nLbTitulo->SetBounds(10, 6, 60, 19);
    nLbTitulo->Font()->SetName(QStringLiteral("Arial"));
    nLbTitulo->Font()->SetHeight(-16);
    nLbTitulo->Font()->SetColor(clWhite);
    nLbTitulo->Font()->SetStyle(TFontStyles{fsBold});

    nImage = new TImage(this);
    nImage->SetName(QStringLiteral("nImage"));
    nImage->SetParent(nPanelTop);
    // Starting 56 from the right with a width of 48 leaves a margin of 8; the right anchor keeps
    // it when the dialog is resized.
    nImage->SetBounds(ClientWidth() - 56, 4, 48, 48);
    nImage->SetAnchors(TAnchors{akTop, akRight});

    nLbTituloExplica = new TnLabel(this);
    nLbTituloExplica->SetName(QStringLiteral("nLbTituloExplica"));
    nLbTituloExplica->SetParent(nPanelTop);
    nLbTituloExplica->SetCaption(QString::fromUtf8(
        "Com base nas informações abaixo serão carregados os registros do banco de dados."));
    nLbTituloExplica->SetBounds(10, 32, 500, 13);
    nLbTituloExplica->Font()->SetColor(clWhite);
}

// Changes the frames alone. The saved texts stay in the ini until the dialog is accepted with the
// empty frames.
void TnFrmDlgFiltro::nBtnClearClick(TObject*) {
    for (TControl* Frame : nGanchosFrame::FramesDe(nScrollBox)) {
        nGanchosFrame::GanchoLimparFrame(Frame);
    }
}

namespace nFrmDlgFiltro_U {

namespace {

InFraControle* Ctrl(TControl* AFrame) {
    // Gives null for a control that does not implement the interface, which ShowFiltro then skips.
    return dynamic_cast<InFraControle*>(AFrame);
}

// The frame's dictionary name: its own field's definition, else the dataset field's of the same
// name (an unbound frame's field need not copy it).
QString DicionarioDe(InFraControle* F, TDataSet* ADataSet) {
    if (F->FieldDefinicao() != nullptr && !F->FieldDefinicao()->Dicionario().isEmpty()) {
        return F->FieldDefinicao()->Dicionario();
    }
    // Reached when the frame's definition is missing or has an empty name. The result may still be
    // empty if the dataset has no such field or no definition for it.
    TField* Original = F->Field() != nullptr ? ADataSet->FindField(F->Field()->FieldName()) : nullptr;
    TnFieldDefinicao* Def = Original != nullptr ? nClientDataSet_U::DefinicaoDe(Original) : nullptr;
    return Def != nullptr ? Def->Dicionario() : QString();
}

}  // namespace

QString SecaoFiltro(TDataSet* ADataSet) {
    // Without an owner the section is just ".Filtro". Datasets with the same owner share one
    // section, so equal field names in them share the saved text.
    const QString Dono = ADataSet->Owner() != nullptr ? ADataSet->Owner()->Name() : QString();
    return Dono + QStringLiteral(".Filtro");
}

bool ShowFiltro(TDataSet* ADataSet, QString& AFiltro, bool AModoSQL, const TnMontarFiltroEvento& AEvento) {
    const QString Secao = SecaoFiltro(ADataSet);
    // Created without an owner and held by unique_ptr, so the dialog and its frames are destroyed
    // on each way out, exceptions included. The frames must not be used after this function
    // returns.
    std::unique_ptr<TnFrmDlgFiltro> Dlg(rtl::CreateForm<TnFrmDlgFiltro>(nullptr));
    // "Filtro Clientes": a space between the two, which would otherwise run together.
    const QString Titulo = TnDataSetHelper::GetCaption(ADataSet);
    if (!Titulo.isEmpty()) {
        Dlg->SetCaption(Dlg->Caption() + u' ' + Titulo);
    }
    nGanchosFrame::CriarControlsFraFieldsDlg(ADataSet, Dlg.get(), Dlg->nScrollBox, ntcdNao, false, true, true);

    // Stays null without a connection module or a selection module; hidden frames then fall back
    // to the ini like visible ones.
    TParams* Selecao = nullptr;
    if (nDMConexao_U::nDMConexao != nullptr && nDMConexao_U::nDMConexao->DMSelecao() != nullptr) {
        Selecao = nUtilForm::GanchoParametrosSelecao(nDMConexao_U::nDMConexao->DMSelecao());
    }
    std::unique_ptr<TMemIniFile> Ini = nUtilArquivo::AbrirIniPrograma();
    const QList<TControl*> Frames = nGanchosFrame::FramesDe(Dlg->nScrollBox);
    QList<InFraControle*> Filtraveis;
    for (TControl* Fra : Frames) {
        InFraControle* F = Ctrl(Fra);
        if (F == nullptr) {
            continue;
        }
        // Added before the field test, so a frame without a field still takes part in the
        // condition, though it has no name to load or save a text under.
        Filtraveis << F;
        if (F->Field() == nullptr) {
            continue;
        }
        if (F->FieldDefinicao() != nullptr) {
            QString Chaves = F->FieldDefinicao()->LinkLookupKeyFields();
            F->Field()->SetKeyFields(nUtil::RetirarUltimoToken(Chaves, QStringLiteral(";")));
        }
        // A hidden frame takes its value from the selection parameters when they exist, because
        // the user cannot see or correct an old ini text there. If no parameter matches, the frame
        // is left as it was created.
        if (F->Visivel() || Selecao == nullptr) {
            nGanchosFrame::GanchoSetarTextoFrame(Fra, Ini->ReadString(Secao, F->Field()->FieldName(), QString()));
        } else if (TParam* P = Selecao->FindParam(DicionarioDe(F, ADataSet)); P != nullptr) {
            nGanchosFrame::GanchoSetarTextoFrame(Fra, P->AsString());
        }
    }

    if (Dlg->ShowModal() != mrOk) {
        return false;
    }
    InFraControle* Ultimo = nullptr;
    // Built before AFiltro and the ini are changed, so an exception here leaves both as they were.
    const QString Condicao = nUtilDB::MontarFiltroDlg(Filtraveis, Ultimo, nullptr, false,
                                                      TnDataSetHelper::GetCommandText(ADataSet), AModoSQL, AEvento);
    if (!Condicao.isEmpty()) {
        // With "ATIVO = 1" in AFiltro and "CODIGO = 5" from the dialog, the caller gets "ATIVO = 1
        // and CODIGO = 5".
        AFiltro = AFiltro.isEmpty() ? Condicao : AFiltro + QStringLiteral(" and ") + Condicao;
    }
    for (InFraControle* F : Filtraveis) {
        if (F->Field() != nullptr) {
            // Empty texts are written too, so a frame the user cleared does not get its old text
            // back next time.
            Ini->WriteString(Secao, F->Field()->FieldName(), F->Text());
        }
    }
    nUtilArquivo::GravarIni(*Ini);
    // True means accepted, not filtered: with no condition AFiltro is unchanged and the result is
    // still True.
    return true;
}

}  // namespace nFrmDlgFiltro_U
