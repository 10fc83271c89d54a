#pragma once
// The frame factory as the data modules reach it: the field frames live above this layer, so the
// frames library fills these hooks when it starts (nFrames::Inicializar). A frame is handed
// around as its control; what the data modules read of it comes through InFraControle
// (data/util/nFraControleIntf.h).
//
//   nGanchosFrame::CriarControlsFraParams(Sel.Params(), Dlg, ScrollBox, ntcdNao, false);
//   TControl* Fra = nGanchosFrame::AcharControleCampo(ScrollBox, "CodigoEmpresa", nullptr);
//
// Every hook does nothing (nil, False, empty) while the frames library has not filled it.
#include <QList>
#include <QString>
#include <QStringList>

#include "core/nTipos.h"
#include "core/nUtil/Ganchos.h"

class TComponent;
class TControl;
class TDataSet;
class TDataSource;
class TField;
class TParams;
class TWinControl;

namespace nGanchosFrame {

// One frame per parameter, in order, in AParent (owned by AOwner), each from the dictionary
// field of the parameter's name and showing its value; a name without dictionary field raises
// unless AIgnorarSemDicionario.
inline constinit nUtil::TGanchoRotina<void(TParams* AParams, TComponent* AOwner, TWinControl* AParent,
                                           TnTipoControleDados ATipo, bool AIgnorarSemDicionario)>
    GanchoCriarControlsFraParams;
// The frame of the field among AParent's direct children (nUtilFrame::AcharControleCampo); nil.
inline constinit nUtil::TGanchoRotina<TControl*(TWinControl* AParent, const QString& AFieldName, TControl* AFrom)>
    GanchoAcharControleCampo;
// Writes the frame's text (may raise for a value the frame refuses).
inline constinit nUtil::TGanchoRotina<void(TControl* AFrame, const QString& ATexto)> GanchoSetarTextoFrame;
// Bold caption and the field's Required flag together.
inline constinit nUtil::TGanchoRotina<void(TControl* AFrame, bool AObrigatorio)> GanchoSetarObrigatorioFrame;
// Empties the frame (TnFraControle::Clear).
inline constinit nUtil::TGanchoRotina<void(TControl* AFrame)> GanchoLimparFrame;
// Focuses the frame's input.
inline constinit nUtil::TGanchoRotina<void(TControl* AFrame)> GanchoFocarFrame;
// Aligns every frame of the container to the label width (nUtilFrame::AlinharControlsFra).
inline constinit nUtil::TGanchoRotina<void(TWinControl* AParent, Integer ALabelWidth)> GanchoAlinharControlsFra;
// The hint of the frame's input; empty for a frame without one.
inline constinit nUtil::TGanchoRotina<QString(TControl* AFrame)> GanchoHintFrame;

// Frames for the fields of ADataSet in AScrollBox, owned by ADialog (nUtilFrame::
// CriarControlsFraFieldsDlg; filter dialogs: unbound, own field, filter mode).
inline constinit nUtil::TGanchoRotina<void(TDataSet* ADataSet, TComponent* ADialog, TWinControl* AScrollBox,
                                           TnTipoControleDados ATipo, bool ASoIndices, bool ACriarField,
                                           bool AModoFiltro)>
    GanchoCriarControlsFraFieldsDlg;
// Data-bound frames (ATipo ntcdSim) for the visible fields (ASoIndices: the index fields) of the
// data source's dataset in AParent, owned by AOwner (nUtilFrame::CriarControlsFraFields).
inline constinit nUtil::TGanchoRotina<void(TDataSource* ADataSource, TComponent* AOwner, TWinControl* AParent,
                                           TnTipoControleDados ATipo, bool ASoIndices)>
    GanchoCriarControlsFraFields;
// Whether the frame grows with the record form (memo, rich text, HTML, multi-data frames).
inline constinit nUtil::TGanchoRotina<bool(TControl* AFrame)> GanchoFrameAlturaAutomatica;
// Whether the frame edits text of several lines in which PgUp and PgDn move the caret (memo,
// rich text, HTML frames).
inline constinit nUtil::TGanchoRotina<bool(TControl* AFrame)> GanchoFrameTextoMultilinha;
// The frame's share of the free height (TnFraControle::ConfigurarAltura).
inline constinit nUtil::TGanchoRotina<void(TControl* AFrame, Integer AAlturaFixos, Integer AQuantidade,
                                           Integer ADisponivel)>
    GanchoConfigurarAlturaFrame;
// The container's name and value lists ("C" / "V" first; nUtilFrame::PegarCamposControles,
// PegarValoresControles, SetarValoresControles).
inline constinit nUtil::TGanchoRotina<void(TWinControl* AParent, QStringList& ACampos)> GanchoPegarCamposControles;
inline constinit nUtil::TGanchoRotina<void(TWinControl* AParent, QStringList& AValores, const QStringList& ACampos)>
    GanchoPegarValoresControles;
inline constinit nUtil::TGanchoRotina<void(TWinControl* AParent, const QStringList& AValores,
                                           const QStringList& ACampos)>
    GanchoSetarValoresControles;
// Configures every frame of the container again, stacked and aligned.
inline constinit nUtil::TGanchoRotina<void(TWinControl* AParent)> GanchoReconfigurarControlsFra;
// Raises for the first required frame left empty (it takes the focus).
inline constinit nUtil::TGanchoRotina<void(TWinControl* AParent)> GanchoValidarControlsFraObrigatorios;

// A stand-alone combo frame (a drop-down list, InFraComboBox) named ANome and captioned ACaption,
// with AItens and the hint of its list, at the top of AParent, owned by AOwner.
inline constinit nUtil::TGanchoRotina<TControl*(TComponent* AOwner, TWinControl* AParent, const QString& ANome,
                                                const QString& ACaption, const QStringList& AItens,
                                                const QString& AHint)>
    GanchoCriarFraComboBox;
// Unbound frames, in list order, for the named visible fields of ADataSet (lookup fields too), in
// AParent, owned by AOwner: each with a field of its own that takes the dataset field's name and
// settings, so that the dataset's fields keep their own frames.
inline constinit nUtil::TGanchoRotina<void(const QStringList& ACampos, TDataSet* ADataSet, TComponent* AOwner,
                                           TWinControl* AParent)>
    GanchoCriarControlsFraCamposBusca;

// Data-bound frames for the named fields of the data source's dataset, in list order, in AParent
// (nUtilFrame::CriarControlsFraCampos: default label width and top, not filter mode).
inline constinit nUtil::TGanchoRotina<void(const QStringList& ACampos, TDataSource* ADataSource, TComponent* AOwner,
                                           TWinControl* AParent, TnTipoControleDados ATipo)>
    GanchoCriarControlsFraCampos;
// A group separator captioned ATitulo placed above AField's frame (TnFraGrupoSeparador, owned by
// AOwner, configured); nil.
inline constinit nUtil::TGanchoRotina<TControl*(TComponent* AOwner, TField* AField, const QString& ATitulo)>
    GanchoCriarGrupoSeparador;
// Whether the control is a group separator / an accordion of frames.
inline constinit nUtil::TGanchoRotina<bool(const TControl* AControl)> GanchoEhGrupoSeparador;
inline constinit nUtil::TGanchoRotina<bool(const TControl* AControl)> GanchoEhAccordion;

inline void CriarControlsFraFieldsDlg(TDataSet* ADataSet, TComponent* ADialog, TWinControl* AScrollBox,
                                      TnTipoControleDados ATipo, bool ASoIndices, bool ACriarField, bool AModoFiltro) {
    GanchoCriarControlsFraFieldsDlg(ADataSet, ADialog, AScrollBox, ATipo, ASoIndices, ACriarField, AModoFiltro);
}
inline void ReconfigurarControlsFra(TWinControl* AParent) {
    GanchoReconfigurarControlsFra(AParent);
}
inline void ValidarControlsFraObrigatorios(TWinControl* AParent) {
    GanchoValidarControlsFraObrigatorios(AParent);
}
inline void CriarControlsFraParams(TParams* AParams, TComponent* AOwner, TWinControl* AParent,
                                   TnTipoControleDados ATipo, bool AIgnorarSemDicionario) {
    GanchoCriarControlsFraParams(AParams, AOwner, AParent, ATipo, AIgnorarSemDicionario);
}
inline TControl* AcharControleCampo(TWinControl* AParent, const QString& AFieldName, TControl* AFrom) {
    return GanchoAcharControleCampo(AParent, AFieldName, AFrom);
}

// The field frames (InFraControle) among AParent's direct children, in order; empty for nil.
QList<TControl*> FramesDe(TWinControl* AParent);
// A frame whose field is required and whose text is empty takes the focus and shows "Valor do
// campo <caption> não pode ser Nulo!" with "Ok": False. True otherwise.
bool ChecarObrigatorio(TControl* AFrame);

}  // namespace nGanchosFrame
