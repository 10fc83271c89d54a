{ Report code in Free Pascal (Delphi mode) against the engine's C interface (npqReportCode.h).

  A report library:

    library Vendas;
    uses nrwCodigoRelatorio;
    procedure Corpo(Report: TnrwRelatorio);
    begin
      Report.TabFirst;
      while not Report.TabEof do begin
        Report.DelphiPrintSection(8);
        Report.TabNext;
      end;
    end;
    function Imprimir(Handle: Int32; Api: PnrwApi): Int32; cdecl;
    begin
      Result := ExecutarRelatorio(Handle, Api, Corpo);
    end;
    exports Imprimir;
    end.

  built with  fpc -Mdelphi -Cg -O2 -Fu<this folder> -o libVendas.so vendas.pas

  Every operation that the engine refuses raises EnrwCodigo with the engine's message;
  ExecutarRelatorio hands an exception of the body back as an error status, so no exception
  crosses into the engine. Texts are UTF-8. }
unit nrwCodigoRelatorio;

{$mode delphi}{$H+}
{$packrecords c}

interface

uses SysUtils;

const
  NRW_API_VERSAO = 1;
  nrwOk = 0;
  nrwErro = 1;
  nrwErroBuffer = 5;
  nrwAbortado = 6;

  nrwObjetoLabel = 0;
  nrwObjetoMemo = 1;
  nrwObjetoRichText = 2;
  nrwObjetoShape = 3;
  nrwObjetoImage = 4;
  nrwObjetoGrafico = 5;
  nrwObjetoBarcode = 6;

type
  PInt32 = ^Int32;

  TnrwApi = record
    Size: UInt32;
    Versao: UInt32;
    UltimoErro: function(Buffer: PAnsiChar; BufferSize: Int32; Needed: PInt32): Int32; cdecl;
    ReportarErro: function(Handle: Int32; Mensagem: PAnsiChar; Length: Int32): Int32; cdecl;
    DelphiPrintSection: function(Handle, Section: Int32): Int32; cdecl;
    RepPrintSection: function(Handle, Section: Int32; Result: PInt32): Int32; cdecl;
    DelphiCanPrintSection: function(Handle, Section: Int32; Result: PInt32): Int32; cdecl;
    DelphiCanPrintSections: function(Handle: Int32; Pairs: PInt32; Count: Int32; Result: PInt32): Int32; cdecl;
    CSLShowProgress: function(Handle, Count, Total: Int32; Cancelled: PInt32): Int32; cdecl;
    GetCSLIsPageEnd: function(Handle: Int32; Value: PInt32): Int32; cdecl;
    SetCSLIsPageEnd: function(Handle, Value: Int32): Int32; cdecl;
    GetDelphiIni: function(Handle: Int32; Value: PInt32): Int32; cdecl;
    SetDelphiIni: function(Handle, Value: Int32): Int32; cdecl;
    GetDelphiObjCaption: function(Handle: Int32; Name: PAnsiChar; NameLength: Int32; Buffer: PAnsiChar;
      BufferSize: Int32; Needed: PInt32): Int32; cdecl;
    SetDelphiObjCaption: function(Handle: Int32; Name: PAnsiChar; NameLength: Int32; Value: PAnsiChar;
      ValueLength: Int32): Int32; cdecl;
    DelphiObjProperty: function(Handle: Int32; ObjName: PAnsiChar; ObjNameLength: Int32; PropName: PAnsiChar;
      PropNameLength: Int32; NewValue: PAnsiChar; NewValueLength: Int32; Buffer: PAnsiChar; BufferSize: Int32;
      Needed: PInt32): Int32; cdecl;
    ItemPorNome: function(Handle, Kind: Int32; Name: PAnsiChar; NameLength: Int32; Exists: PInt32): Int32; cdecl;
    WrapTextFixa: function(Handle: Int32; ItemName: PAnsiChar; ItemNameLength: Int32; Text: PAnsiChar;
      TextLength, NaoPorChar1: Int32; Buffer: PAnsiChar; BufferSize: Int32; Needed: PInt32): Int32; cdecl;
    TabFirst: function(Handle: Int32): Int32; cdecl;
    TabNext: function(Handle: Int32): Int32; cdecl;
    TabPrior: function(Handle: Int32): Int32; cdecl;
    TabEof: function(Handle: Int32; Value: PInt32): Int32; cdecl;
    TabBof: function(Handle: Int32; Value: PInt32): Int32; cdecl;
    TabRecordCount: function(Handle: Int32; Value: PInt32): Int32; cdecl;
    TabFieldIndex: function(Handle: Int32; Name: PAnsiChar; NameLength: Int32; Table, Field: PInt32): Int32; cdecl;
    TabAsString: function(Handle, Table, Field: Int32; Buffer: PAnsiChar; BufferSize: Int32;
      Needed: PInt32): Int32; cdecl;
    GetParamValue: function(Handle: Int32; Alias: PAnsiChar; AliasLength: Int32; Buffer: PAnsiChar;
      BufferSize: Int32; Needed: PInt32): Int32; cdecl;
    SetParamValue: function(Handle: Int32; Alias: PAnsiChar; AliasLength: Int32; Value: PAnsiChar;
      ValueLength: Int32): Int32; cdecl;
    DelphiPrintLabel: function(Handle: Int32): Int32; cdecl;
    RepInterno: function(Handle: Int32; ClassName: PAnsiChar; ClassNameLength: Int32): Int32; cdecl;
  end;
  PnrwApi = ^TnrwApi;

  { The event object's table for "ClassDll", entries in their fixed order (nil: not called). }
  TnrwEventosClasse = record
    Size: UInt32;
    Versao: UInt32;
    Reservado1: Pointer;
    ZebraSections: function(Instancia: Pointer; Slots: PInt32; Capacity: Int32; Count: PInt32): Int32; cdecl;
    SegundaLista: function(Instancia: Pointer; Itens: PInt32; Capacity: Int32; Count: PInt32): Int32; cdecl;
    Reservado4: Pointer;
    Criar: function(Handle: Int32; Api: PnrwApi): Pointer; cdecl;
    Imprimir: function(Instancia: Pointer): Int32; cdecl;
    ParamChange: function(Instancia: Pointer; Alias: PAnsiChar; AliasLength: Int32): Int32; cdecl;
    ParamEnter: function(Instancia: Pointer; Alias: PAnsiChar; AliasLength: Int32): Int32; cdecl;
    ParamExit: function(Instancia: Pointer; Alias: PAnsiChar; AliasLength: Int32): Int32; cdecl;
    BeforeSection: function(Instancia: Pointer; Slot: Int32): Int32; cdecl;
    DepoisMontarTela: function(Instancia: Pointer): Int32; cdecl;
    AntesMontarTela: function(Instancia: Pointer): Int32; cdecl;
    Liberar: procedure(Instancia: Pointer); cdecl;
  end;
  PnrwEventosClasse = ^TnrwEventosClasse;

  EnrwCodigo = class(Exception);

  { The report, as report code sees it: the operations of the interface with their names. }
  TnrwRelatorio = class
  private
    FHandle: Int32;
    FApi: PnrwApi;
    procedure Check(Status: Int32);
    procedure Need(Entry: Pointer; const Name: string);
    function GetCSLIsPageEnd: Boolean;
    procedure SetCSLIsPageEnd(Value: Boolean);
    function GetDelphiIni: Boolean;
    procedure SetDelphiIni(Value: Boolean);
    function GetDelphiObjCaption(const _AName: string): string;
    procedure SetDelphiObjCaption(const _AName: string; const Value: string);
    function GetParamValue(const _AAlias: string): string;
    procedure SetParamValue(const _AAlias: string; const Value: string);
  public
    constructor Create(AHandle: Int32; AApi: PnrwApi);
    property Handle: Int32 read FHandle;
    procedure DelphiPrintSection(iSection: Integer);
    function RepPrintSection(_ASectionNo: Integer): Boolean;
    function DelphiCanPrintSection(iSection: Integer): Boolean; overload;
    function DelphiCanPrintSection(const iSectionsSectionVezes: array of Integer): Boolean; overload;
    function CSLShowProgress(iCount, iTotal: Integer): Boolean;
    property CSLIsPageEnd: Boolean read GetCSLIsPageEnd write SetCSLIsPageEnd;
    property DelphiIni: Boolean read GetDelphiIni write SetDelphiIni;
    property DelphiObjCaption[const _AName: string]: string read GetDelphiObjCaption write SetDelphiObjCaption;
    function DelphiObjProperty(const _AObjName, _APropName: string): string; overload;
    function DelphiObjProperty(const _AObjName, _APropName, _ANewValue: string): string; overload;
    { Whether an item of that kind has the name; an item of another kind raises. }
    function ItemPorNome(Kind: Integer; const sName: string): Boolean;
    function RichByName(const sName: string): Boolean;
    function WrapTextFixa(const _AItemName, _AText: string; _ANaoPorChar1: Boolean): string;
    procedure TabFirst;
    procedure TabNext;
    procedure TabPrior;
    function TabEof: Boolean;
    function TabBof: Boolean;
    function TabRecordCount: Integer;
    procedure TabFieldIndex(const _ATabFldName: string; var _ATab, _AFld: Integer);
    function TabAsString(_ATab, _AFld: Integer): string;
    property ParamValues[const _AAlias: string]: string read GetParamValue write SetParamValue;
    { The next label of a label sheet. }
    procedure DelphiPrintLabel;
    { Runs the report of a new module of the registered class named into this report's pages. }
    procedure RepInterno(const _AClassName: string);
  end;

  TnrwCorpo = procedure(Report: TnrwRelatorio);

{ Runs Corpo on the report; an exception of Corpo becomes an error status with its message. }
function ExecutarRelatorio(Handle: Int32; Api: PnrwApi; Corpo: TnrwCorpo): Int32;

implementation

function PtrOf(const S: string): PAnsiChar;
begin
  if S = '' then Result := nil else Result := PAnsiChar(S);
end;

constructor TnrwRelatorio.Create(AHandle: Int32; AApi: PnrwApi);
begin
  inherited Create;
  FHandle := AHandle;
  FApi := AApi;
end;

procedure TnrwRelatorio.Check(Status: Int32);
var
  Needed: Int32;
  Msg: string;
begin
  if Status = nrwOk then Exit;
  if Status = nrwAbortado then Abort;
  Needed := 0;
  FApi^.UltimoErro(nil, 0, @Needed);
  SetLength(Msg, Needed);
  if (Needed > 0) and (FApi^.UltimoErro(PAnsiChar(Msg), Needed, @Needed) = nrwOk) then
    SetLength(Msg, Needed - 1)
  else
    Msg := Format('Erro %d na interface do relatório', [Status]);
  raise EnrwCodigo.Create(Msg);
end;

procedure TnrwRelatorio.Need(Entry: Pointer; const Name: string);
begin
  if Entry = nil then
    raise EnrwCodigo.Create('Operação ' + Name + ' não disponível neste programa');
end;

procedure TnrwRelatorio.DelphiPrintSection(iSection: Integer);
begin
  Need(@FApi^.DelphiPrintSection, 'DelphiPrintSection');
  Check(FApi^.DelphiPrintSection(FHandle, iSection));
end;

function TnrwRelatorio.RepPrintSection(_ASectionNo: Integer): Boolean;
var
  R: Int32;
begin
  Need(@FApi^.RepPrintSection, 'RepPrintSection');
  Check(FApi^.RepPrintSection(FHandle, _ASectionNo, @R));
  Result := R <> 0;
end;

function TnrwRelatorio.DelphiCanPrintSection(iSection: Integer): Boolean;
var
  R: Int32;
begin
  Need(@FApi^.DelphiCanPrintSection, 'DelphiCanPrintSection');
  Check(FApi^.DelphiCanPrintSection(FHandle, iSection, @R));
  Result := R <> 0;
end;

function TnrwRelatorio.DelphiCanPrintSection(const iSectionsSectionVezes: array of Integer): Boolean;
var
  Pairs: array of Int32;
  I: Integer;
  R: Int32;
begin
  Need(@FApi^.DelphiCanPrintSections, 'DelphiCanPrintSection');
  SetLength(Pairs, Length(iSectionsSectionVezes));
  for I := 0 to High(iSectionsSectionVezes) do Pairs[I] := iSectionsSectionVezes[I];
  if Length(Pairs) = 0 then
    Check(FApi^.DelphiCanPrintSections(FHandle, nil, 0, @R))
  else
    Check(FApi^.DelphiCanPrintSections(FHandle, @Pairs[0], Length(Pairs), @R));
  Result := R <> 0;
end;

function TnrwRelatorio.CSLShowProgress(iCount, iTotal: Integer): Boolean;
var
  R: Int32;
begin
  Need(@FApi^.CSLShowProgress, 'CSLShowProgress');
  Check(FApi^.CSLShowProgress(FHandle, iCount, iTotal, @R));
  Result := R <> 0;
end;

function TnrwRelatorio.GetCSLIsPageEnd: Boolean;
var
  R: Int32;
begin
  Check(FApi^.GetCSLIsPageEnd(FHandle, @R));
  Result := R <> 0;
end;

procedure TnrwRelatorio.SetCSLIsPageEnd(Value: Boolean);
begin
  Need(@FApi^.SetCSLIsPageEnd, 'CSLIsPageEnd');
  Check(FApi^.SetCSLIsPageEnd(FHandle, Ord(Value)));
end;

function TnrwRelatorio.GetDelphiIni: Boolean;
var
  R: Int32;
begin
  Check(FApi^.GetDelphiIni(FHandle, @R));
  Result := R <> 0;
end;

procedure TnrwRelatorio.SetDelphiIni(Value: Boolean);
begin
  Check(FApi^.SetDelphiIni(FHandle, Ord(Value)));
end;

function TnrwRelatorio.GetDelphiObjCaption(const _AName: string): string;
var
  Needed, Status: Int32;
begin
  Needed := 0;
  Status := FApi^.GetDelphiObjCaption(FHandle, PtrOf(_AName), Length(_AName), nil, 0, @Needed);
  if Status <> nrwErroBuffer then Check(Status);
  SetLength(Result, Needed);
  Check(FApi^.GetDelphiObjCaption(FHandle, PtrOf(_AName), Length(_AName), PAnsiChar(Result), Needed, @Needed));
  SetLength(Result, Needed - 1);
end;

procedure TnrwRelatorio.SetDelphiObjCaption(const _AName: string; const Value: string);
begin
  Check(FApi^.SetDelphiObjCaption(FHandle, PtrOf(_AName), Length(_AName), PtrOf(Value), Length(Value)));
end;

function TnrwRelatorio.DelphiObjProperty(const _AObjName, _APropName: string): string;
var
  Needed, Status: Int32;
begin
  Needed := 0;
  Status := FApi^.DelphiObjProperty(FHandle, PtrOf(_AObjName), Length(_AObjName), PtrOf(_APropName),
    Length(_APropName), nil, 0, nil, 0, @Needed);
  if Status <> nrwErroBuffer then Check(Status);
  SetLength(Result, Needed);
  Check(FApi^.DelphiObjProperty(FHandle, PtrOf(_AObjName), Length(_AObjName), PtrOf(_APropName),
    Length(_APropName), nil, 0, PAnsiChar(Result), Needed, @Needed));
  SetLength(Result, Needed - 1);
end;

function TnrwRelatorio.DelphiObjProperty(const _AObjName, _APropName, _ANewValue: string): string;
var
  Needed: Int32;
  Buffer: array[0..4095] of AnsiChar;
  Value: PAnsiChar;
begin
  { One call only, since it sets: the result must fit the buffer. }
  Needed := 0;
  Value := PtrOf(_ANewValue);
  if Value = nil then Value := '';
  Check(FApi^.DelphiObjProperty(FHandle, PtrOf(_AObjName), Length(_AObjName), PtrOf(_APropName),
    Length(_APropName), Value, Length(_ANewValue), @Buffer[0], SizeOf(Buffer), @Needed));
  SetString(Result, PAnsiChar(@Buffer[0]), Needed - 1);
end;

function TnrwRelatorio.ItemPorNome(Kind: Integer; const sName: string): Boolean;
var
  R: Int32;
begin
  Check(FApi^.ItemPorNome(FHandle, Kind, PtrOf(sName), Length(sName), @R));
  Result := R <> 0;
end;

function TnrwRelatorio.RichByName(const sName: string): Boolean;
begin
  Result := ItemPorNome(nrwObjetoRichText, sName);
end;

function TnrwRelatorio.WrapTextFixa(const _AItemName, _AText: string; _ANaoPorChar1: Boolean): string;
var
  Needed, Status: Int32;
begin
  Needed := 0;
  Status := FApi^.WrapTextFixa(FHandle, PtrOf(_AItemName), Length(_AItemName), PtrOf(_AText), Length(_AText),
    Ord(_ANaoPorChar1), nil, 0, @Needed);
  if Status <> nrwErroBuffer then Check(Status);
  SetLength(Result, Needed);
  Check(FApi^.WrapTextFixa(FHandle, PtrOf(_AItemName), Length(_AItemName), PtrOf(_AText), Length(_AText),
    Ord(_ANaoPorChar1), PAnsiChar(Result), Needed, @Needed));
  SetLength(Result, Needed - 1);
end;

procedure TnrwRelatorio.TabFirst;
begin
  Check(FApi^.TabFirst(FHandle));
end;

procedure TnrwRelatorio.TabNext;
begin
  Check(FApi^.TabNext(FHandle));
end;

procedure TnrwRelatorio.TabPrior;
begin
  Check(FApi^.TabPrior(FHandle));
end;

function TnrwRelatorio.TabEof: Boolean;
var
  R: Int32;
begin
  Check(FApi^.TabEof(FHandle, @R));
  Result := R <> 0;
end;

function TnrwRelatorio.TabBof: Boolean;
var
  R: Int32;
begin
  Check(FApi^.TabBof(FHandle, @R));
  Result := R <> 0;
end;

function TnrwRelatorio.TabRecordCount: Integer;
var
  R: Int32;
begin
  Check(FApi^.TabRecordCount(FHandle, @R));
  Result := R;
end;

procedure TnrwRelatorio.TabFieldIndex(const _ATabFldName: string; var _ATab, _AFld: Integer);
var
  T, F: Int32;
begin
  Check(FApi^.TabFieldIndex(FHandle, PtrOf(_ATabFldName), Length(_ATabFldName), @T, @F));
  _ATab := T;
  _AFld := F;
end;

function TnrwRelatorio.TabAsString(_ATab, _AFld: Integer): string;
var
  Needed, Status: Int32;
begin
  Needed := 0;
  Status := FApi^.TabAsString(FHandle, _ATab, _AFld, nil, 0, @Needed);
  if Status <> nrwErroBuffer then Check(Status);
  SetLength(Result, Needed);
  Check(FApi^.TabAsString(FHandle, _ATab, _AFld, PAnsiChar(Result), Needed, @Needed));
  SetLength(Result, Needed - 1);
end;

function TnrwRelatorio.GetParamValue(const _AAlias: string): string;
var
  Needed, Status: Int32;
begin
  Needed := 0;
  Status := FApi^.GetParamValue(FHandle, PtrOf(_AAlias), Length(_AAlias), nil, 0, @Needed);
  if Status <> nrwErroBuffer then Check(Status);
  SetLength(Result, Needed);
  Check(FApi^.GetParamValue(FHandle, PtrOf(_AAlias), Length(_AAlias), PAnsiChar(Result), Needed, @Needed));
  SetLength(Result, Needed - 1);
end;

procedure TnrwRelatorio.SetParamValue(const _AAlias: string; const Value: string);
begin
  Check(FApi^.SetParamValue(FHandle, PtrOf(_AAlias), Length(_AAlias), PtrOf(Value), Length(Value)));
end;

procedure TnrwRelatorio.DelphiPrintLabel;
begin
  Need(@FApi^.DelphiPrintLabel, 'DelphiPrintLabel');
  Check(FApi^.DelphiPrintLabel(FHandle));
end;

procedure TnrwRelatorio.RepInterno(const _AClassName: string);
begin
  Need(@FApi^.RepInterno, 'RepInterno');
  Check(FApi^.RepInterno(FHandle, PtrOf(_AClassName), Length(_AClassName)));
end;

function ExecutarRelatorio(Handle: Int32; Api: PnrwApi; Corpo: TnrwCorpo): Int32;
var
  Report: TnrwRelatorio;
  Msg: string;
begin
  if (Api = nil) or (Api^.Versao <> NRW_API_VERSAO) or (Api^.Size < SizeOf(TnrwApi)) then
    Exit(nrwErro);
  Report := TnrwRelatorio.Create(Handle, Api);
  try
    try
      Corpo(Report);
      Result := nrwOk;
    except
      on EAbort do
        Result := nrwAbortado;
      on E: Exception do begin
        Msg := E.Message;
        Api^.ReportarErro(Handle, PtrOf(Msg), Length(Msg));
        Result := nrwErro;
      end
      else
        Result := nrwErro;
    end;
  finally
    Report.Free;
  end;
end;

end.
