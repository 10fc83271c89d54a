/*
 * Prepares the fields of a dataset for typing and display: it limits the characters a field
 * accepts and puts the text events of the field's definition in front of handlers already set.
 * ConfigurarFields drives everything from the definition attached to each field and leaves fields
 * without one untouched. Calling it again on the same dataset is harmless to the event chain.
 */
#include <QString>

#include "core/nTipos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nClientDataSet_U/FieldDefinicao.h"
#include "data/util/nUtilDB_Fields.h"
#include "platform/classes/Events.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"

namespace nUtilDB {

namespace {

TFieldChars Caracteres(const char* Lista) {
    TFieldChars Resultado;
    for (const char* C = Lista; *C != 0; ++C) {
        Resultado.set(static_cast<unsigned char>(*C));
    }
    return Resultado;
}

bool EhDataHora(TFieldType Tipo) {
    return Tipo == ftDate || Tipo == ftTime || Tipo == ftDateTime || Tipo == ftTimeStamp;
}

void ConfigurarCaracteres(TField* Campo, const TnFieldDefinicao* Def) {
    static const TFieldChars Data = Caracteres(",./0123456789");
    static const TFieldChars Hora = Caracteres("/0123456789:");
    static const TFieldChars HoraOracle = Caracteres(" /0123456789:");
    static const TFieldChars Decimal = Caracteres("()*+,-./0123456789^");
    static const TFieldChars DecimalSemCasas = Caracteres("()*+-/0123456789^");
    static const TFieldChars Inteiro = Caracteres("+-0123456789");
    static const TFieldChars Separadores = Caracteres(",.:");

    // The minute and second formats come first and return at once: separators are added to what
    // the field already accepts, and the original data type is not looked at.
    switch (Def->TipoData()) {
        case ntdMinutoParaHoras:
        case ntdMinutoPara2Horas:
        case ntdMinutoParaHorasCent:
        case ntdSegundoParaHoras:
            Campo->SetValidChars(Campo->ValidChars() | Separadores);
            return;
        default:
            break;
    }
    switch (Def->TipoDadoOriginal()) {
        case ftDate:
            Campo->SetValidChars(Data);
            break;
        case ftTime:
            Campo->SetValidChars(nDMConexao_U::TipoCon() == TTipoCon::Oracle ? HoraOracle : Hora);
            break;
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftFMTBcd:
            // With a precision of zero the comma and the point are left out, so "12,5" cannot be
            // typed, while signs and operators such as "2*3" remain.
            Campo->SetValidChars(Def->DadoPrecisao() != 0 ? Decimal : DecimalSemCasas);
            break;
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
        case ftLargeint:
            Campo->SetValidChars(Inteiro);
            break;
        default:
            break;
    }
}

}  // namespace

void ConfigurarFields(TDataSet* DataSet) {
    for (TField* Campo : *DataSet->Fields()) {
        TnFieldDefinicao* const Def = Definicao(Campo);
        if (Def == nullptr) {
            continue;
        }
        if (Def->Dicionario().trimmed().isEmpty()) {
            ConfigurarCaracteres(Campo, Def);
            switch (Def->TipoControle()) {
                case ntcComboBox:
                case ntcCheckListBox:
                case ntcDBRichEditEditor:
                    // Opens the field to all characters. It must come after ConfigurarCaracteres,
                    // whose narrower set it replaces.
                    Campo->SetValidChars(TFieldChars().set());
                    break;
                default:
                    break;
            }
        }
        // An integer with ntdNenhum gets no events, a date with ntdNenhum gets only the set-text
        // event, and a field with another TipoData gets both.
        if (Def->TipoData() == ntdNenhum && !EhDataHora(Def->TipoDadoOriginal())) {
            continue;
        }
        if (Def->TipoData() != ntdNenhum) {
            const TFieldGetTextEvent Obter = MakeEvent(Def, &TnFieldDefinicao::FieldDateGetTextEvent);
            // Without this test a second call would save the definition's own handler as the
            // previous one and lose the original.
            if (!(Campo->OnGetText == Obter)) {
                Def->FOnFieldDateGetTextEvent = Campo->OnGetText;
                Campo->OnGetText = Obter;
            }
        }
        const TFieldSetTextEvent Gravar = MakeEvent(Def, &TnFieldDefinicao::FieldDateSetTextEvent);
        if (!(Campo->OnSetText == Gravar)) {
            Def->FOnFieldDateSetTextEvent = Campo->OnSetText;
            Campo->OnSetText = Gravar;
        }
    }
}

}  // namespace nUtilDB
