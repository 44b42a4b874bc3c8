#pragma once
// The run every payment return reader makes, an engine and the host's
// adapter. The engine reads the file once, line by line: it checks that the
// file is a return of the reader's bank, looks up the item sent for each
// detail the reader handles and yields the answer with its verdict; it
// knows no form. The adapter empties the host's result, appends a row for
// each answer with the bank's codes and leaves the form by the reader's
// rules. A reader hands the run what is its own: its file's frame, its
// segments, its reading of the seu número, its accepting codes and how it
// leaves the form.
//
// Fields are read exactly: an amount or a number is ASCII digits over its
// whole width, a date eight digits of a real day, a reference its kind
// letter where the layout writes one, digits and blanks, a code digits and
// capital letters. A field that is none of these ends the run with an
// EConvertError naming the file, the line, the field and its text. Every
// record is checked too: every byte printable, every line one the layout
// knows, each complement after a detail it belongs to, the trailers' counts
// those of the lines, nothing after the file trailer but what a transfer
// leaves (blank lines, a final 0x1A). A record that fails them refuses the
// file before any field's error, wherever the two lie; so does a file whose
// size or lines already read changed while it was read. A run that raises
// leaves no row and the settle button off: nothing of a refused file can be
// settled.

#include "host/U_Processar_Retorno.h"
#include "platform/core/DateTime.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// Columns De to Ate of a line, counted from 1; the empty range is a field
// the segment does not have.
struct TColunas {
    int De = 0, Ate = 0;
    bool operator==(const TColunas&) const = default;
};

// The field with its blanks removed; a line shorter than the field gives
// what is there, possibly nothing.
QString Campo(const QString& Linha, TColunas Colunas);
// The field as it stands.
QString CampoBruto(const QString& Linha, TColunas Colunas);
// The same, where the line has them, without a copy; the empty range is nothing.
// Inline, as every field read goes through it: saves 29 M of bench_return n:100000's 6,202 M at 2b40087
inline QStringView Vista(const QString& Linha, TColunas Colunas) {
    if (Colunas.De <= 0) return {};
    return QStringView(Linha).mid(Colunas.De - 1, Colunas.Ate - Colunas.De + 1);
}
QStringView Aparado(const QString& Linha, TColunas Colunas);

// A line being read, for the messages of its fields.
struct TLinhaRetorno {
    const QString& Caminho;
    int Numero;
    const QString& Texto;
};

// A code: digits and capital letters filling the field, or at least Minimo
// of them followed by blanks; a blank field is no code, the empty text.
QString LeCodigo(const TLinhaRetorno& Linha, const char* NomeCampo, TColunas Colunas, int Minimo = 0);

// The number an answer gives of its item: the kind letter, one of Letras,
// where the layout writes one, then digits, then blanks. A blank field
// gives an empty number when the layout may leave it so.
struct TNumeroItem {
    QChar Letra;
    QString Numero;
    // The number as a number shows it, without its leading zeros, whatever its length.
    QString SemZeros() const;
};
// The field is not what its layout writes there: EConvertError naming the
// file, the line, the field and its text.
[[noreturn]] void RecusaCampo(const TLinhaRetorno& Linha, const char* NomeCampo, TColunas Colunas, const QString& Esperado);
TNumeroItem LeNumeroItem(const TLinhaRetorno& Linha, const char* NomeCampo, TColunas Colunas, QStringView Letras,
                         bool PodeFaltar = false);

// A record that completes the detail before it: it follows a detail of
// one of the segments it belongs to, once, with only that detail's other
// complements between. A reader passes it over unless it handles it.
struct TComplemento {
    QChar Segmento;
    QString De;  // the letters of the segments it belongs to
    // Tells it from a detail of its own letter; none: every record of the letter.
    bool (*E)(const QString& Linha) = nullptr;
    QString Nome{};  // as messages name it, when not its letter
};

// What tells a return file of the layout and bank from any other file, and
// where its records say what they are. A file that does not match is
// refused before any row is written.
struct TArquivoRetorno {
    QString Leiaute;  // as messages name it, "CNAB 240"
    int Largura = 0;  // of every line
    TColunas TipoRegistro;
    QString TipoCabecalho, TipoTrailer;  // the first and the last record
    TColunas CodigoArquivo;              // in the header
    QString CodigoRetorno;  // empty: any code but the remittance's
    // The header's code of a remittance, for a bank whose users know its
    // own warning: such a file gets "Atenção! ..." and the silent abort in
    // place of the refusal. Empty: a remittance is refused as any file is.
    QString CodigoRemessa{};
    TColunas Banco;  // in the header; none: a layout of BancoDoLeitor alone
    QString BancoDoLeitor{};  // empty: any bank but those of BancosDeOutroLeitor
    bool BancoEmCadaRegistro = false;  // every record has the header's bank in Banco
    // Banks whose returns have a layout of their own, with the export that
    // reads them: a reader of any bank refuses them.
    std::vector<std::pair<QString, QString>> BancosDeOutroLeitor{};
    // What else the header of a return of the layout holds.
    std::vector<std::pair<TColunas, QString>> MarcasCabecalho{};
    // Between header and trailer: lote headers (none when TipoLote is
    // empty), whose form of launch and service type hold for the details
    // after them, and details, whose segment picks their columns.
    QString TipoLote{}, TipoDetalhe{};  // TipoDetalhe empty: the segment tells a detail
    TColunas FormaLancamento{};  // FORMA_PAGAMENTO
    TColunas ServicoLote{};      // TIPO_DOCUMENTO when the layout reads it, else "00"
    TColunas Segmento{};         // none: every detail is of the first segment
    // The detail segments the layout has besides those a reader handles, passed over.
    QStringList SegmentosPassados{};
    std::vector<TComplemento> Complementos{};
    // A lote ends with its trailer, which counts its records, header and
    // trailer included.
    QString TipoTrailerLote{};
    TColunas RegistrosNoLote{};
    // The file trailer counts the lotes and the records: every line, or
    // the details only.
    TColunas LotesNoTrailer{}, RegistrosNoTrailer{};
    bool TrailerContaDetalhes = false;
};

// How CAMPO_TOTAL sums up the favoured party.
enum class TResumo {
    Conta,             // bank/agency-digit/account-digit
    Fornecedor,        // bank/name, for bar-code payments
    ContaEFornecedor,  // bank/agency/account-digit/name
    ContaSemDigitos,   // bank/agency/account
    Nenhum,            // not written
};

// How a layout writes its dates. Two-digit years fall in the hundred years
// that begin fifty years before the current one, except in DDMMAA_2000.
enum class TFormatoData { DDMMAAAA, AAAAMMDD, DDMMAA, AAMMDD, DDMMAA_2000 };

// Where a handled segment keeps the fields of its row.
// An entry without a segment letter takes any the entries before it did not.
struct TSegmentoRetorno {
    QChar Segmento{};
    TColunas SeuNumero{}, Fornecedor{}, Banco{}, Agencia{}, DigitoAgencia{}, Conta{}, DigitoConta{};
    TColunas ValorDocumento{}, ValorPagamento{};
    TColunas Vencimento{}, Pagamento{};
    TResumo Resumo = TResumo::Conta;
    // Agency and account are read only when BANCO is this bank, and the
    // summary falls back to bank/name otherwise; 0 reads them for any bank.
    int BancoDaConta = 0;
    // The seu número of a detail of a transfer lote; none: SeuNumero.
    TColunas SeuNumeroTransferencia{};
    // A segment of several variants has an entry for each: its columns
    // Variante hold one of Variantes. An entry without them takes any.
    TColunas Variante{};
    QStringList Variantes{};
    // Read from the detail where the layout has them; none: NUMERO_TITULO
    // is the item's title, TIPO_DOCUMENTO and FORMA_PAGAMENTO the lote's.
    TColunas Cgc{}, NumeroTitulo{}, TipoDocumento{}, FormaPagamento{};
    TFormatoData Datas = TFormatoData::DDMMAAAA;
    // IR1 to IR5 where the segment has its own; none: the reader's.
    std::optional<std::array<TColunas, 5>> Ocorrencias{};
    // The bank's status of the item: PROCESSAR is 1 when it is one of
    // Processa, and only then can the item be accepted.
    TColunas Situacao{};
    QStringList Processa{};
};

enum class TTipoItem {
    Pagamento,      // "D": an item of ITEM_PAGAMENTO_ELETRONICO
    Transferencia,  // "T": a transfer item, never a payment item
    Rastreamento,   // a title's modality by its tracking code; the host's
                    // Q_LocalizaPagamento gives its item's number
    Numero,         // a number without its kind: a payment item, unless a
                    // transfer sent to the bank has it too
};

// What a seu número field gives: the kind and number of the item to look
// up, none when the layout makes no lookup, and the text the row shows.
struct TReferencia {
    std::optional<double> Sequencial;
    QString NumeroPagamento;
    TTipoItem Tipo = TTipoItem::Pagamento;
    QString Rastreamento{};  // the tracking code of a Rastreamento
    QString Marca{};         // TIPO as the layout marks it; none: "D" or "T" by Tipo
};

enum class TVeredito {
    Nenhum,     // SITUACAO, DATA_PAGAMENTO and AGENDAMENTO stay as the new row has them
    Aceito,     // "OK" with the payment date
    Agendado,   // "OK" with the payment date, AGENDAMENTO 1
    Rejeitado,  // "REJEITADO"
};

// What a reading saw, for the form's state at its end.
struct TLeitura {
    std::optional<int> TipoNoCabecalho;  // the kind of return the header states, where the layout has its digit
    int TipoRetorno = 0;                 // the form's, once the reader's rule has left it
    bool ComDetalhe = false;             // a detail was handled
    bool UltimoComPagamento = false;     // the last one handled carried "00" among its codes
    bool ComPagamento = false;           // a handled detail carried "00" among its codes
    bool PagamentoAProcessar = false;    // such a detail not of a title settled already
    bool Rejeitado = false;              // an item was rejected
};

// Whether a reading may be processed: its rows hold something the host
// should settle.
using TPodeProcessar = bool (*)(const TLeitura& Leitura);
bool SempreProcessa(const TLeitura& Leitura);
// A payment confirmation, or a scheduling confirmation in which the bank
// refused an item.
bool ProcessaForaDoAgendamento(const TLeitura& Leitura);

// The kind of return a reading leaves on the form, TipoRetorno: 1 a
// scheduling confirmation, 0 a payment confirmation; none leaves the form's.
using TTipoDaLeitura = std::optional<int> (*)(const TLeitura& Leitura);
// The header's, where the layout has its digit.
std::optional<int> TipoDoCabecalho(const TLeitura& Leitura);
// 0 whatever the file holds.
std::optional<int> SempreTipoPagamentos(const TLeitura& Leitura);
// 0 when a detail carried "00", else 1.
std::optional<int> TipoPelosPagamentos(const TLeitura& Leitura);

// The caption a reading leaves on the form's Label8; the empty text leaves
// the form's.
using TTituloDaLeitura = QString (*)(const TLeitura& Leitura);
QString TituloPagamentos(const TLeitura& Leitura);  // "Confirmação de Pagamentos"
QString TituloAgendamento(const TLeitura& Leitura);  // "Confirmação de Agendamento"

struct TLeitorRetorno {
    TArquivoRetorno Arquivo;
    QString Comentario;  // of the item lookup's first line, "/*PRG #nnnn*/"
    // The header's digit of the kind of return; none: the layout does not say.
    TColunas TipoRetornoNoCabecalho;
    // A detail of one of these segments is handled unless Ignora passes it over.
    std::vector<TSegmentoRetorno> Segmentos;
    std::function<bool(const QString& Linha)> Ignora;
    // A handled detail that answers for no item (a J-52 where a layout
    // counts it): it has no codes, and its columns are never looked up.
    std::function<bool(const QString& Linha)> SemItem{};
    std::array<TColunas, 5> Ocorrencias;  // IR1 to IR5; an empty range leaves its column empty
    TColunas CodigoBanco;  // of a detail, CODIGO_BANCO; none: left empty
    // The kind letters, "D" and "T", where the layout may write one before
    // the number of the seu número; none: the number stands alone.
    QString LetrasDoTipo;
    // NUMERO_PAGAMENTO shows the number without its leading zeros.
    bool NumeroSemZeros = false;
    // The lote service type whose details are transfer items.
    QString ServicoTransferencia;
    // A transfer is looked up among the transfer items; otherwise it is never found.
    bool LocalizaTransferencias = false;
    // A layout whose reference hangs on more of the line than its seu
    // número reads it from the whole line; none: the rules above.
    std::function<TReferencia(const TLinhaRetorno& Linha)> ReferenciaDaLinha{};
    // The codes where the layout makes them of more than their columns.
    std::function<QStringList(const TLinhaRetorno& Linha)> LeOcorrencias{};
    // The codes are those of the bank's table of occurrences: a code the
    // table does not have gives no verdict.
    bool CodigosDoBanco = true;
    // From the kind of return the header states (0 where it states none)
    // and the five codes as read. An accepted item needs a payment date,
    // so one whose payment-date field is one of SemPagamento gets none; a
    // rejection stands without one.
    std::function<TVeredito(int TipoRetorno, const QStringList& Ocorrencias)> Veredito;
    QStringList SemPagamento;
    // CNAB 240 banks send a rejection without a payment date; the banks'
    // own layouts give no verdict at all without one.
    bool RejeicaoSemPagamento = true;
    bool GravaAgendamento = true;  // AGENDAMENTO is written with the verdict
    // Once the file is read, the adapter leaves the form's TipoRetorno and
    // Label8 by these rules, then enables b_processa by PodeProcessar.
    TTipoDaLeitura TipoRetorno = TipoDoCabecalho;
    TTituloDaLeitura Titulo = nullptr;  // none: Label8 stays as it is
    TPodeProcessar PodeProcessar = SempreProcessa;
    // What a layout writes of a row beyond its columns, before the verdict.
    std::function<void(TQuery& Retorno, const QString& Linha, const TSegmentoRetorno&)> Completa{};
};

// The item sent to the bank under a payment item number (a transfer item's
// id, a transfer having no modality): an item of a batch marked as sent
// from an account of that bank, unless the bank's return already settled
// it ('O'). A database error reaches the caller.
struct TItemEnviado {
    double SequencialTituloPagar = 0;  // of a transfer, the transfer item's id
    double IdTituloPagarModalidade = 0;
    bool Ambiguo = false;  // the number names a transfer and a payment item alike
    bool Liquidado = false;  // its title was settled already (DATA_BAIXA), by another road
};
// A title's modality by its tracking code, when an item of it was sent to
// the bank and is not yet settled.
std::optional<TItemEnviado> LocalizaModalidadeRastreamento(const QString& Comentario, const QString& Codigo, double Banco);

// What a lote header says of the details after it, until the next one.
struct TLoteRetorno {
    QString FormaLancamento{}, Servico{};
    bool Transferencias = false;
};

// An answer of the file: a detail the reader handles whose item was sent,
// as the engine read it, kept only while it is yielded.
struct TRespostaRetorno {
    const TLinhaRetorno& Linha;
    const TSegmentoRetorno& Segmento;
    const TReferencia& Referencia;
    const TItemEnviado& Item;
    int Id;  // its place among the details handled, from 1
    const TLoteRetorno& Lote;
    const QStringList& Ocorrencias;  // IR1 to IR5 as read
    TVeredito Veredito;
    std::optional<TDateTime> Pagamento;  // of an accepted item
};
using TRespostas = std::function<void(const TRespostaRetorno& Resposta)>;

// Reads the return file at Caminho once and yields its answers in order
// as it goes. A file that is no return of the reader's layout and bank, a
// line of another width or one past 64 KiB, a byte that is not printable
// ASCII, a record the layout does not know, of another bank than the
// header's or after the file trailer, a complement out of its place, a
// trailer whose counts are not those of the file, a file whose size or
// lines already read change while it is read, and anything but a regular
// file raise EInOutError; a conversion error, or whatever else ends an
// answer (the caller's Resposta too), ends the answers, and is raised once
// the rest of the file is checked. Whatever it raises, the answers already
// yielded are void.
TLeitura LeRetorno(const TLeitorRetorno& Leitor, const QString& Caminho, const TRespostas& Resposta);

// The engine run on the file the form names. Whatever ends a run empties
// Q_Retorno again and disables b_processa, and leaves TipoRetorno (which
// the Itaú and Santander exports set to 1 first) and Label8 as they were;
// a run that ends well sets them by the reader's rules, and b_processa by
// its PodeProcessar.
void ExecutaRetorno(const TLeitorRetorno& Leitor, TF_Processar_Retorno& Form);
