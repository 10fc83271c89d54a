/*
 * Fills the hooks of nGanchosFrame and nFrmCadGrid_U with routines that know the concrete frame
 * classes, so the callers can work with plain TControl and TWinControl pointers. Some hooks take
 * an nUtilFrame routine directly. Others take a lambda that finds the frame's class by
 * dynamic_cast, and a control of another class then gets no action or a neutral answer. Everything
 * is registered in one pass that runs once per process, and it has to run before a hook is
 * expected to reach these routines.
 */
#include "frames/nFramesInicializacao.h"

#include <climits>
#include <mutex>

#include <QStringList>

#include "datamodules/nGanchosFrame.h"
#include "forms/nFrmCadGrid_U.h"
#include "frames/nFraControle_U.h"
#include "frames/nFraCtrlDBHtml_U.h"
#include "frames/nFraCtrlDBMultData_U.h"
#include "frames/nFraCtrlDBRichEdit_U.h"
#include "frames/nFraCtrlDB_U.h"
#include "frames/nFraCtrlNDGrid_U.h"
#include "frames/nFraCtrlRichEdit_U.h"
#include "frames/nFraGrupo_U.h"
#include "frames/nUtilFrame.h"
#include "platform/db/DataSet.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nLabel_U.h"

namespace nFrames {

namespace {
// Null when AFrame is null or is some other kind of control, so the hooks below test the result
// before using it.
TnFraControle* Fra(TControl* AFrame) {
    return dynamic_cast<TnFraControle*>(AFrame);
}
// Builds a combo frame that is bound to no dataset. The local Fra hides the cast helper of the
// same name inside this function.
TControl* CriarFraComboBox(TComponent* AOwner, TWinControl* AParent, const QString& ANome, const QString& ACaption,
                           const QStringList& AItens, const QString& AHint) {
    auto* Fra = new TnFraCtrlNDComboBox(AOwner);
    Fra->SetName(ANome);
    Fra->SetParent(AParent);
    Fra->SetAlign(alTop);
    // The frame gets a string field of its own, and the field carries the caption before
    // Configurar runs.
    Fra->CriarField(ftString)->SetDisplayLabel(ACaption);
    Fra->Configurar();
    // csDropDownList lets the user pick an item but not type free text.
    Fra->nComboBox->SetStyle(csDropDownList);
    Fra->nComboBox->SetHint(AHint);
    Fra->SetItens(AItens);
    // The frame is aligned by its own label width, not by a width shared with its siblings.
    Fra->Alinhar(Fra->nLabelMaxWidth());
    return Fra;
}

// Works in two steps: the frames are created first, then aligned together once the labels are
// known. Without a dataset nothing is created.
void CriarControlsFraCamposBusca(const QStringList& ACampos, TDataSet* ADataSet, TComponent* AOwner,
                                 TWinControl* AParent) {
    if (ADataSet == nullptr) {
        return;
    }
    // INT_MIN lies below any real label width, so it can start a search for the widest label. The
    // same variable goes to each creation call and then to the alignment.
    Integer LabelWidth = INT_MIN;
    Integer Top = 0;
    for (const QString& Nome : ACampos) {
        // A blank entry is skipped before the field lookup. Other names are trimmed, so " NOME "
        // looks up NOME.
        if (Nome.trimmed().isEmpty()) {
            continue;
        }
        TField* F = ADataSet->FieldByName(Nome.trimmed());
        // A hidden field gets no frame, even when its name is in the list.
        if (F->Visible()) {
            nUtilFrame::CriarFraControle(F, nullptr, AOwner, AParent, LabelWidth, Top, ntcdNao, true, alTop, false);
        }
    }
    nUtilFrame::AlinharControlsFra(AParent, LabelWidth);
}

}  // namespace

void Inicializar() {
    static std::once_flag Feito;
    // Simultaneous first calls wait here until the registration ends. If it throws, the flag stays
    // unset and the next call tries again.
    std::call_once(Feito, [] {
        nGanchosFrame::GanchoCriarControlsFraParams.Definir(&nUtilFrame::CriarControlsFraParams);
        nGanchosFrame::GanchoAcharControleCampo.Definir(
            [](TWinControl* AParent, const QString& AFieldName, TControl* AFrom) -> TControl* {
                // A null parent is answered with null here, without calling the search.
                return AParent != nullptr ? nUtilFrame::AcharControleCampo(AParent, AFieldName, AFrom) : nullptr;
            });
        nGanchosFrame::GanchoSetarTextoFrame.Definir([](TControl* AFrame, const QString& ATexto) {
            if (TnFraControle* F = Fra(AFrame)) {
                F->SetText(ATexto);
            }
        });
        nGanchosFrame::GanchoSetarObrigatorioFrame.Definir([](TControl* AFrame, bool AObrigatorio) {
            TnFraControle* F = Fra(AFrame);
            if (F == nullptr) {
                return;
            }
            if (F->nLabel != nullptr) {
                // Only bold changes and the other styles stay: italic becomes italic and bold,
                // then italic again when the field is no longer required.
                TFontStyles Estilo = F->nLabel->Font()->Style();
                F->nLabel->Font()->SetStyle(AObrigatorio ? Estilo.Include(fsBold) : Estilo.Exclude(fsBold));
            }
            // Label and field are handled apart, so a frame without a field still shows the bold
            // caption and one without a label still marks its field.
            if (F->Field() != nullptr) {
                F->Field()->SetRequired(AObrigatorio);
            }
        });
        nFrmCadGrid_U::GanchoFiltrarTeclas.Definir(&nFraCtrlNDGrid_U::FiltrarTeclasEditor);
        nGanchosFrame::GanchoCriarControlsFraFields.Definir(
            [](TDataSource* ADataSource, TComponent* AOwner, TWinControl* AParent, TnTipoControleDados ATipo,
               bool ASoIndices) { nUtilFrame::CriarControlsFraFields(ADataSource, AOwner, AParent, ATipo, ASoIndices); });
        nGanchosFrame::GanchoFrameAlturaAutomatica.Definir([](TControl* AFrame) {
            return dynamic_cast<TnFraCtrlDBMemo*>(AFrame) != nullptr ||
                   dynamic_cast<TnFraCtrlDBHtml*>(AFrame) != nullptr || dynamic_cast<TnFraCtrlDBMultData*>(AFrame) != nullptr;
        });
        // This list differs from the automatic height list above: the rich edit frames are named
        // only here and TnFraCtrlDBMultData only there. A new frame class has to be considered for
        // each list separately.
        nGanchosFrame::GanchoFrameTextoMultilinha.Definir([](TControl* AFrame) {
            return dynamic_cast<TnFraCtrlDBMemo*>(AFrame) != nullptr ||
                   dynamic_cast<TnFraCtrlDBHtml*>(AFrame) != nullptr ||
                   dynamic_cast<TnFraCtrlDBRichEdit*>(AFrame) != nullptr ||
                   dynamic_cast<TnFraCtrlRichEdit*>(AFrame) != nullptr;
        });
        nGanchosFrame::GanchoConfigurarAlturaFrame.Definir(
            [](TControl* AFrame, Integer AAlturaFixos, Integer AQuantidade, Integer ADisponivel) {
                if (TnFraControle* F = Fra(AFrame)) {
                    F->ConfigurarAltura(AAlturaFixos, AQuantidade, ADisponivel);
                }
            });
        nGanchosFrame::GanchoPegarCamposControles.Definir(&nUtilFrame::PegarCamposControles);
        nGanchosFrame::GanchoPegarValoresControles.Definir(&nUtilFrame::PegarValoresControles);
        nGanchosFrame::GanchoSetarValoresControles.Definir(&nUtilFrame::SetarValoresControles);
        nGanchosFrame::GanchoLimparFrame.Definir([](TControl* AFrame) {
            if (TnFraControle* F = Fra(AFrame)) {
                F->Clear();
            }
        });
        nGanchosFrame::GanchoFocarFrame.Definir([](TControl* AFrame) {
            if (TnFraControle* F = Fra(AFrame)) {
                F->CheckSetFocus();
            }
        });
        nGanchosFrame::GanchoAlinharControlsFra.Definir(&nUtilFrame::AlinharControlsFra);
        nGanchosFrame::GanchoCriarControlsFraFieldsDlg.Definir(&nUtilFrame::CriarControlsFraFieldsDlg);
        nGanchosFrame::GanchoReconfigurarControlsFra.Definir(&nUtilFrame::ReconfigurarControlsFra);
        nGanchosFrame::GanchoValidarControlsFraObrigatorios.Definir(&nUtilFrame::ValidarControlsFraObrigatorios);
        // This function and the next sit in the unnamed namespace, so other files reach them only
        // through these hooks.
        nGanchosFrame::GanchoCriarFraComboBox.Definir(&CriarFraComboBox);
        nGanchosFrame::GanchoCriarControlsFraCamposBusca.Definir(&CriarControlsFraCamposBusca);
        nGanchosFrame::GanchoCriarControlsFraCampos.Definir(
            [](const QStringList& ACampos, TDataSource* ADataSource, TComponent* AOwner, TWinControl* AParent,
               TnTipoControleDados ATipo) {
                nUtilFrame::CriarControlsFraCampos(ACampos, ADataSource, AOwner, AParent, ATipo);
            });
        nGanchosFrame::GanchoCriarGrupoSeparador.Definir(
            [](TComponent* AOwner, TField* AField, const QString& ATitulo) -> TControl* {
                // The separator is returned configured but with no parent or alignment set here;
                // placing it is left to the caller.
                auto* S = new TnFraGrupoSeparador(AOwner, AField, ATitulo);
                S->Configurar();
                return S;
            });
        nGanchosFrame::GanchoEhGrupoSeparador.Definir(
            [](const TControl* C) { return dynamic_cast<const TnFraGrupoSeparador*>(C) != nullptr; });
        nGanchosFrame::GanchoEhAccordion.Definir(
            [](const TControl* C) { return dynamic_cast<const TnFraAccordion*>(C) != nullptr; });
        // The hint comes from the control inside the frame, not from the frame itself. Another
        // kind of control, or a frame without an inner control, answers an empty text.
        nGanchosFrame::GanchoHintFrame.Definir([](TControl* AFrame) {
            TnFraControle* F = Fra(AFrame);
            return F != nullptr && F->Control() != nullptr ? F->Control()->Hint() : QString();
        });
    });
}

}  // namespace nFrames
