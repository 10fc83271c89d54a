#pragma once
// The frame-class table: for every frame kind the class of its unbound frame and of its
// data-bound frame (the link kinds: TnFraCtrlNDLink, TnFraCtrlNDLinkEdit). A kind that has no
// unbound frame yet gets the edit frame. The frames of a container are found by field name.
//
//   TnFraControle* Fra = nUtilFrame::CriarFraControleND(ntcComboBox, Form);
#include <QString>
#include <vector>

#include "core/nTipos.h"
#include "platform/classes/TypeInfo.h"

class TComponent;
class TParams;
class TnFraControle;

namespace nUtilFrame {

struct TClassesFraControle {
    const TMetaClass* ND = nullptr;  // unbound frame
    const TMetaClass* DB = nullptr;  // data-bound frame (nil: none yet)
};

TClassesFraControle ClassesFraControle(TnTipoControle ATipo);
// A new unbound frame of the kind, owned by AOwner.
TnFraControle* CriarFraControleND(TnTipoControle ATipo, TComponent* AOwner);

}  // namespace nUtilFrame

class TControl;
class TWinControl;

namespace nUtilFrame {

// ---- Frames of a container by field name ----
// A frame matches a name when its field's name, or the part of it after the first "_", equals
// the name (case ignored); separators never match. Only the container's direct children count.

// The matching frame or nil. With AFrom a child of the container at index I, the search runs
// from I down to 0, then from I + 1 to the end (the nearest frame at or before it wins).
TnFraControle* AcharControleCampo(TWinControl* AParent, const QString& AFieldName, TControl* AFrom);
// The same; a missing frame raises "Controle do campo \"<name>\" não encontrado.".
TnFraControle* PegarControleCampo(TWinControl* AParent, const QString& AFieldName, TControl* AFrom);
// PegarControleCampo for each ";"-separated name, appended to AList when given (the frames found
// before a missing one stay in it).
void PegarControlesCampos(std::vector<TnFraControle*>* AList, TWinControl* AParent, const QString& AFieldNames,
                          TControl* AFrom);
// AcharControleCampo for each name; false (AList emptied) at the first name without frame.
bool AcharControlesCampos(std::vector<TnFraControle*>& AList, TWinControl* AParent, const QString& AFieldNames,
                          TControl* AFrom);

// ---- Frames of a parameter list ----
// One unbound frame per parameter, in order, top-aligned in AParent and owned by AOwner: the
// dictionary field of the parameter's name (nUtilDicionario::FieldsClassInfo) gives the frame
// kind and a field of the frame's own with its settings; the frame shows the parameter's value.
// Lookup fields get none. A name without dictionary field raises "CriarControlsFraFields:
// Dicionário não encontrado para o parâmetro: \"<name>\"." unless AIgnorarSemDicionario; a
// data-bound ATipo shows that no such frame exists. Errors come with "CriarControlsFraFields",
// the owner, the parent and the field's name in front. The frames end aligned.
void CriarControlsFraParams(TParams* AParams, TComponent* AOwner, TWinControl* AParent, TnTipoControleDados ATipo,
                            bool AIgnorarSemDicionario);
// Every frame of AParent but the group separators aligned to ALabelWidth, extra components 5
// pixels apart.
void AlinharControlsFra(TWinControl* AParent, Integer ALabelWidth);

}  // namespace nUtilFrame
