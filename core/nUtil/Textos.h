#pragma once
// Text, token and list helpers of the utility unit: the low unit's routines under the same names
// (one operation each, see core/nUtilMini/Textos.h), and the object helpers.
#include <QString>
#include <type_traits>

#include "core/nUtilMini/Textos.h"
#include "platform/classes/Component.h"
#include "platform/classes/Object.h"

class TField;

namespace nUtil {

using nUtilMini::AddUnico;
using nUtilMini::AlgumTextoEmArray;
using nUtilMini::ConcatenarComSeparador;
using nUtilMini::ConcatenarSeNaoVazio;
using nUtilMini::ContarCaracter;
using nUtilMini::IndexOfPrefixo;
using nUtilMini::IndexOfStrArray;
using nUtilMini::InteiroEmArray;
using nUtilMini::JuntarTexto;
using nUtilMini::JuntarTextoSeparador;
using nUtilMini::LastPos;
using nUtilMini::LastPosEx;
using nUtilMini::PegarItemArray;
using nUtilMini::PegarPrimeiroToken;
using nUtilMini::PegarTextoEntre;
using nUtilMini::PegarUltimoTokenNaPosicao;
using nUtilMini::RemoverCaracter;
using nUtilMini::RetirarToken;
using nUtilMini::RetirarUltimoToken;
using nUtilMini::SomenteLetrasNumeros;
using nUtilMini::SomenteNumeros;
using nUtilMini::SomenteNumerosSinais;
using nUtilMini::StrToIntArray;
using nUtilMini::StrToStrArray;
using nUtilMini::TextoEmArray;
using nUtilMini::TextoEmStrArray;

// Classe is Ancestral or descends from it (walking the parent classes); false for no class.
bool HerdaDe(TClass Classe, TClass Ancestral);

namespace detail {
void LiberarComDono(TComponent* Componente);
}

// When the variable holds a component: sets it to nil first, then frees the component's owner
// when it has one (which frees the component with it), else the component itself. Anything else
// (nil, an object that is no component) is left untouched.
template <class T>
void LiberarComDono(T*& Variavel) {
    static_assert(std::is_base_of_v<TObject, T>, "LiberarComDono takes a variable of an object class");
    TComponent* const Componente = dynamic_cast<TComponent*>(static_cast<TObject*>(Variavel));
    if (Componente == nullptr) {
        return;
    }
    Variavel = nullptr;
    detail::LiberarComDono(Componente);
}

// The field's definition (a TnFieldDefinicao of the data layer), read from its published property
// "Definicao"; nil when the property holds nil. When the property cannot be read (a field class
// without it raises EPropertyError), the exception is raised again, of the same class, with the
// message "Campo: <name>: <class> <data type>", a line "<name>: <class>" for the field's owner
// and one for that owner's owner, then a line with the original message.
TObject* PegarDefinicao(TField* Campo);

}  // namespace nUtil

// The ANSI text stream that code outside the utility units creates.
class TnFileStreamNotUnicode : public TnFileStreamNotUnicodeMini {
public:
    using TnFileStreamNotUnicodeMini::TnFileStreamNotUnicodeMini;
    const char* ClassName() const override { return "TnFileStreamNotUnicode"; }
};
