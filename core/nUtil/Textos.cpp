/*
 * Tests class ancestry, frees components through their owners and reads a field's definition
 * object by property name. A failed read in PegarDefinicao gets a message that names the field and
 * up to two levels of owners, one NomeEClasse line each, so that the error tells where the field
 * sits.
 */
#include "core/nUtil/Textos.h"

#include "platform/classes/TypeInfo.h"
#include "platform/db/DB.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Format.h"

namespace nUtil {
namespace {
QString NomeEClasse(const TComponent* Componente) {
    return Componente->Name() + QStringLiteral(": ") + QString::fromUtf8(Componente->ClassName());
}
}  // namespace

// The walk starts at Classe itself, so a class counts as its own ancestor; a null Ancestral
// matches nothing, as the loop ends before comparing null.
bool HerdaDe(TClass Classe, TClass Ancestral) {
    for (TClass C = Classe; C != nullptr; C = C->ClassParent()) {
        if (C == Ancestral) {
            return true;
        }
    }
    return false;
}

namespace detail {
void LiberarComDono(TComponent* Componente) {
    if (TComponent* const Dono = Componente->Owner()) {
        // An owner deletes its components in its destructor; deleting Componente as well would
        // free it twice.
        delete Dono;
    } else {
        delete Componente;
    }
}
}  // namespace detail

TObject* PegarDefinicao(TField* Campo) {
    if (Campo == nullptr) {
        return nullptr;
    }
    try {
        const TPropInfo* const Prop = Campo->ClassType()->FindProperty(QStringLiteral("Definicao"));
        if (Prop == nullptr) {
            throw EPropertyError(
                rtl::Format(QStringLiteral("Propriedade %s não existe"), {QStringLiteral("Definicao")}));
        }
        return Prop->GetObject(Campo);
    } catch (Exception& E) {
        QString Mensagem = QStringLiteral("Campo: ") + Campo->FieldName() + QStringLiteral(": ") +
                           QString::fromUtf8(Campo->ClassName()) + QStringLiteral(" ") +
                           rtl::FieldTypeName(Campo->DataType());
        if (const TComponent* const Dono = Campo->Owner()) {
            Mensagem += QStringLiteral("\r\n") + NomeEClasse(Dono);
            if (const TComponent* const DonoDoDono = Dono->Owner()) {
                Mensagem += QStringLiteral("\r\n") + NomeEClasse(DonoDoDono);
            }
        }
        // E refers to the exception in flight, so the plain throw carries the new text and keeps
        // the derived class.
        E.SetMessage(Mensagem + QStringLiteral("\r\n") + E.Message());
        throw;
    }
}

}  // namespace nUtil
