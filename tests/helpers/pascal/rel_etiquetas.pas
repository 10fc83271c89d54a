{ A report library in Free Pascal for label sheets and inner reports. The report's TipoRelatorio
  says what Imprimir does:
    etiquetas N    N labels, one per record of the report's cursor
    falhar N       N labels, then raises "falhou"
    interno M      a detail on each of two pages, the report of a new module of class M, a detail
                   on one more page
    pendente M     as interno, with the page end forced before the inner report }
library rel_etiquetas;

{$mode delphi}{$H+}

uses SysUtils, nrwCodigoRelatorio;

procedure Etiquetas(Report: TnrwRelatorio; N: Integer);
var
  I: Integer;
begin
  Report.TabFirst;
  for I := 1 to N do begin
    Report.DelphiPrintLabel;
    Report.TabNext;
  end;
end;

procedure Interno(Report: TnrwRelatorio; const Modulo: string; Forcar: Boolean);
begin
  Report.TabFirst;
  Report.DelphiPrintSection(8);
  Report.CSLIsPageEnd := True;
  Report.TabNext;
  Report.DelphiPrintSection(8);
  if Forcar then
    Report.CSLIsPageEnd := True;
  Report.RepInterno(Modulo);
  Report.TabNext;
  Report.DelphiPrintSection(8);
end;

procedure Corpo(Report: TnrwRelatorio);
var
  Acao, Arg: string;
  P: Integer;
begin
  Acao := Report.DelphiObjProperty('Report', 'TipoRelatorio');
  Arg := '';
  P := Pos(' ', Acao);
  if P > 0 then begin
    Arg := Copy(Acao, P + 1, MaxInt);
    Acao := Copy(Acao, 1, P - 1);
  end;
  if Acao = 'etiquetas' then
    Etiquetas(Report, StrToInt(Arg));
  if Acao = 'falhar' then begin
    Etiquetas(Report, StrToInt(Arg));
    raise Exception.Create('falhou');
  end;
  if Acao = 'interno' then
    Interno(Report, Arg, False);
  if Acao = 'pendente' then
    Interno(Report, Arg, True);
end;

function Imprimir(Handle: Int32; Api: PnrwApi): Int32; cdecl;
begin
  Result := ExecutarRelatorio(Handle, Api, Corpo);
end;

exports Imprimir;

end.
