/*
 * Turns a list of report records into compact JSON text and reads it back. Both functions use the
 * same seven literal keys, so a key changed in one must be changed in the other or its field comes
 * back empty. Only the outer shape is checked when reading; the contents of each element are taken
 * leniently.
 */
#include "core/nZuviRelatorios_U.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/rtl/Exceptions.h"

namespace nZuviRelatorios_U {

// The object's keys are written in the record's order, which is also their sorted order.
QString SerializarRelatorios(const QList<TnZuviRelatorios>& ALista) {
    QJsonArray Lista;
    for (const TnZuviRelatorios& R : ALista) {
        QJsonObject O;
        O.insert(QStringLiteral("Arquivo"), R.Arquivo);
        O.insert(QStringLiteral("Atributo"), R.Atributo);
        O.insert(QStringLiteral("CategoriaPapira"), R.CategoriaPapira);
        O.insert(QStringLiteral("CodigoEmpresa"), R.CodigoEmpresa);
        O.insert(QStringLiteral("CodigoEstab"), R.CodigoEstab);
        O.insert(QStringLiteral("InscrFederal"), R.InscrFederal);
        O.insert(QStringLiteral("TemConfiguracao"), R.TemConfiguracao);
        Lista.append(O);
    }
    return QString::fromUtf8(QJsonDocument(Lista).toJson(QJsonDocument::Compact));
}

QList<TnZuviRelatorios> LerRelatorios(const QString& AJson) {
    QJsonParseError Erro;
    const QJsonDocument Doc = QJsonDocument::fromJson(AJson.toUtf8(), &Erro);
    // Two cases end here: text that does not parse, reported with Qt's own reason, and valid JSON
    // whose top level is an object instead of an array.
    if (Erro.error != QJsonParseError::NoError || !Doc.isArray()) {
        throw Exception(QStringLiteral("JSON de relatórios inválido: ") +
                        (Erro.error != QJsonParseError::NoError ? Erro.errorString()
                                                                : QStringLiteral("não é uma lista")));
    }
    QList<TnZuviRelatorios> Result;
    for (const QJsonValue& V : Doc.array()) {
        // An element that is not an object gives an empty object here, and so a record with
        // default values.
        const QJsonObject O = V.toObject();
        TnZuviRelatorios R;
        R.Arquivo = O.value(QStringLiteral("Arquivo")).toString();
        R.Atributo = O.value(QStringLiteral("Atributo")).toString();
        R.CategoriaPapira = O.value(QStringLiteral("CategoriaPapira")).toString();
        // toString does not convert: a code sent as the number 12 instead of "12" is read as
        // empty.
        R.CodigoEmpresa = O.value(QStringLiteral("CodigoEmpresa")).toString();
        R.CodigoEstab = O.value(QStringLiteral("CodigoEstab")).toString();
        R.InscrFederal = O.value(QStringLiteral("InscrFederal")).toString();
        R.TemConfiguracao = O.value(QStringLiteral("TemConfiguracao")).toBool();
        Result << R;
    }
    return Result;
}

}  // namespace nZuviRelatorios_U
