#pragma once
// The user-folder file: product name + ".Conexao.ini" in the ini folder
// (nUtilArquivo::PegarDirIni), one section per connection name, whose keys point the personal
// report, sequence, compiled-report, process, spreadsheet and query folders elsewhere. It is
// prepared outside the system; nothing writes it. An empty value means no override.
//
//   const TnConnectionIni Ini;            // reads the current connection's section
//   if (!Ini.UsuRelatorio().isEmpty()) Pasta = Ini.UsuRelatorio();
#include <QString>

#include "platform/classes/Object.h"

class TnConnectionIni : public TObject {
public:
    // Reads the section of the connection module's NomeConexao (the section "" without a
    // connection module). A missing file or section gives empty values; a file that exists but
    // cannot be opened raises "Não foi possível acessar informações do arquivo(<file>)!...".
    TnConnectionIni();
    const char* ClassName() const override { return "TnConnectionIni"; }

    // Each key's value as written.
    const QString& UsuRelatorio() const { return FUsuRelatorio; }
    const QString& UsuRelatorioSeq() const { return FUsuRelatorioSeq; }
    const QString& UsuRelatorioDLL() const { return FUsuRelatorioDLL; }
    const QString& UsuConsultas() const { return FUsuConsultas; }
    const QString& UsuPlanilhaCTB() const { return FUsuPlanilhaCTB; }
    const QString& UsuProcessos() const { return FUsuProcessos; }

private:
    QString FUsuRelatorioSeq;
    QString FUsuRelatorio;
    QString FUsuProcessos;
    QString FUsuPlanilhaCTB;
    QString FUsuConsultas;
    QString FUsuRelatorioDLL;
};
