#pragma once
// TnZuviRelatorios: one generated report file handed to the document robot, with the codes of
// its company and the robot configuration it matched. Lists of them travel as a JSON array of
// objects whose keys keep this order: Arquivo, Atributo, CategoriaPapira, CodigoEmpresa,
// CodigoEstab, InscrFederal (texts) and TemConfiguracao (true/false).
//
//   const QString Json = nZuviRelatorios_U::SerializarRelatorios(Lista);
//   QList<TnZuviRelatorios> Lida = nZuviRelatorios_U::LerRelatorios(Json);
#include <QList>
#include <QString>

struct TnZuviRelatorios {
    QString Arquivo;
    QString Atributo;
    QString CategoriaPapira;
    QString CodigoEmpresa;
    QString CodigoEstab;
    QString InscrFederal;
    bool TemConfiguracao = false;

    bool operator==(const TnZuviRelatorios&) const = default;
};

namespace nZuviRelatorios_U {

// The compact JSON array ("[]" for none).
QString SerializarRelatorios(const QList<TnZuviRelatorios>& ALista);
// The records of such an array; missing keys stay empty (False). Raises Exception "JSON de
// relatórios inválido: <reason>" for a text that is no JSON array.
QList<TnZuviRelatorios> LerRelatorios(const QString& AJson);

}  // namespace nZuviRelatorios_U
