#pragma once
// Field dictionaries: template fields registered by name and the copy of a template's settings
// onto working fields. A working field names its template in its definition's Dicionario.
//
//   nUtilDicionario::FieldsClassInfo()->RegistrarFields(Modelos);   // every field of Modelos
//   nUtilDicionario::FieldsClassInfo()->Configurar(Pedidos);          // each field from its template
//
// The registry owns its wrappers (TnClassInfo), not the template fields: their datasets must
// outlive its use of them. Threads: the registry is created under a lock; use it on the main thread.
#include <QString>
#include <QVariant>

#include "platform/classes/StringList.h"

class TDataSet;
class TField;
class TnClassInfo;
class TnClientDataSet;
class TnFieldDefinicao;

class TnFieldsClassInfo : public TStringList {
    TARNEX_CLASS(TnFieldsClassInfo, TStringList)
public:
    // Sorted, duplicates refused, case ignored.
    TnFieldsClassInfo();
    ~TnFieldsClassInfo() override;

    // The wrapper of a line; setting frees the one it replaces.
    TnClassInfo* ClassInfos(Integer Index) const;
    void SetClassInfos(Integer Index, TnClassInfo* Value);

    // Exception "Dicionário não encontrado: " + the name when it is not registered.
    virtual TnClassInfo* ClassInfoByName(const QString& Nome) const;
    virtual TnClassInfo* FindClassInfo(const QString& Nome) const;

    // The dictionary named by the field's own definition (none: nothing happens). A name not
    // registered is shown ("Dicionário não encontrado: X") and the field is left as it was.
    virtual void Configurar(TField* Campo);
    // The named dictionary, whatever the field's definition names (shown the same when missing).
    virtual void Configurar(TField* Campo, const QString& Dicionario);
    // The template given, without the registry.
    virtual void Configurar(TField* Campo, TField* Modelo);
    // The copy: the template's published properties onto the target, but (without DicCopiarLista)
    // its identity, size, precision, required flag, lookup wiring, change handler and Dicionario
    // and the names of DicListaProperty; with DicCopiarLista only the names of DicListaProperty.
    // The valid characters follow the same rule under the name "ValidChars". Definicao: the
    // target field's, or nil.
    virtual void Configurar(TnClassInfo* Alvo, TnClassInfo* Modelo, TnFieldDefinicao* Definicao);
    // Every field in order (the one-field form).
    virtual void Configurar(TDataSet* DataSet);
    virtual void Configurar(TnClientDataSet* DataSet);

    // Registers every field of the dataset in field order under its field name. A name already
    // registered stops there: "Dicionário já existe: " + name + ".\r\n" + the list's error.
    void RegistrarFields(TDataSet* DataSet);
    // The template field (FieldByName raises as ClassInfoByName; FindField gives nil).
    TField* FieldByName(const QString& Dicionario) const;
    TField* FindField(const QString& Dicionario) const;
    TField* Fields(Integer Index) const;

    // The published properties of one field onto another, but Name, DataSet, DataType, Index,
    // Size and Definicao; the dataset form does it for every origin field the destination has.
    static void CopiarDefinicao(TField* Origem, TField* Destino);
    static void CopiarDefinicao(TnClientDataSet* Origem, TnClientDataSet* Destino);

    // The name ("name=value" lines of the definition's NomesValores) of the first line whose value
    // equals Valor (as Variants: 0 matches "0"); empty when none. The field's dictionary is
    // applied first.
    QString PegarNomeValores(TField* Campo, const QVariant& Valor);
    QString PegarNomeValores(TField* Campo);
    QString PegarNomeValores(const QString& Dicionario, const QVariant& Valor);
    // Lists of "name=value" separated by ";": for every part of Valor (";"-separated, empty
    // parts dropped) and every line whose value equals it, the line's name, joined by CR LF.
    // False, with an empty result, when nothing matched.
    static bool TryGetNomeValor(const QString& NomesValores, const QVariant& Valor, QString& Resultado);

private:
    // The working list of property names of the copy, reused.
    TStringList FLista;
};

namespace nUtilDicionario {
// The process-wide registry, created on the first call; freed at exit.
TnFieldsClassInfo* FieldsClassInfo();
}  // namespace nUtilDicionario
