#include "remessa/U_LeiauteCNAB240.h"

#include "frame/U_RotinasTexto.h"
#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"
#include "platform/db/Query.h"
#include "remessa/U_AcrescimosDescontos.h"
#include "remessa/U_Enviar_Pagamento_Banco_Senha.h"
#include "remessa/U_RemessaPagamento.h"
#include "remessa/registro/U_MapaRemessa.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

void ModalidadeSemRegistro(const TGeracaoRemessa& g, const QString& modalidade) {
    g.Registra("A modalidade de pagamento " + modalidade +
               " não tem registro no arquivo CNAB 240: escolha outra modalidade para o pagamento!");
}

// ---------------------------------------------------------------- control records

TTabelaCampos ChaveCnab240(TFonteCampo banco, TFonteCampo lote, const char* tipo) {
    return {
        {1, 3, std::move(banco), {ComZeros}},
        {4, 4, std::move(lote), {ComZeros}},
        {8, 1, Fixo(QString::fromLatin1(tipo)), {ComZeros}},
    };
}

TTabelaCampos ServicoLote(TFonteCampo versao) {
    return {
        {9, 1, Fixo("C"), {ComBrancos}},
        {10, 2, DoLote("finalidade_doc"), {ComZeros}},
        {12, 2, DoLote("modalidade_pagamento"), {ComZeros}},
        {14, 3, std::move(versao), {ComZeros}},
        {17, 1, Vazia(), {ComBrancos}},
    };
}

// ---------------------------------------------------------------- detail records

TTabelaCampos InicioDetalhe(const char* segmento) {
    return {
        {9, 5, Inteiro([](const TContextoRegistro& c) { return c.SequencialLote; }), {ComZeros}},
        {14, 1, Fixo(QString::fromLatin1(segmento)), {ComBrancos}},
    };
}

std::vector<const TRegistro*> SegmentosFgts(const TContextoRegistro& c, const TRegistro& o, const TRegistro& w) {
    if (c.Arquivo().FieldByName("pagamento_fgts").AsString() == u"1") return {&o, &w};
    return {&o};
}

// ---------------------------------------------------------------- values

void AcrescimosDeducoesCnab240(TContextoRegistro& c, TDateTime Hoje) {
    static const TFieldRef tipo(QStringLiteral("tipo")), dataPagamento(QStringLiteral("data_pagamento")),
        despesas(QStringLiteral("DESPESAS")), taxaBoleto(QStringLiteral("TAXA_BOLETO")), mora(QStringLiteral("VALOR_MORA")),
        multa(QStringLiteral("MULTA")), abatimento(QStringLiteral("ABATIMENTO")), desconto(QStringLiteral("DATA_DESCONTO1")),
        vencimentoOriginal(QStringLiteral("DATA_VENCIMENTO_ORIGINAL")), descontoDiario(QStringLiteral("DESCONTO_DIARIO"));
    TQuery& a = c.Arquivo();
    c.ValorAcrescimos = 0;
    c.ValorDeducoes = 0;
    if (tipo.In(a).AsString() != u"D") return;
    const auto valor = [&a](const TFieldRef& coluna) { return coluna.In(a).AsFloat(); };
    const TDateTime pagamento = dataPagamento.In(c.Pagamento()).AsDateTime();
    const TDateTime hoje = DateOf(Hoje);
    c.ValorAcrescimos = valor(despesas) + valor(taxaBoleto) + valor(mora) + valor(multa);
    c.ValorDeducoes = valor(abatimento);
    if (desconto.In(a).AsDateTime() >= pagamento)
        c.ValorDeducoes += DescontoDoTitulo(a);
    const TDateTime vencimento = vencimentoOriginal.In(a).AsDateTime();
    if (vencimento >= pagamento && hoje < vencimento) c.ValorDeducoes += valor(descontoDiario) * (vencimento - hoje);
}

// ---------------------------------------------------------------- the file

namespace {

// The lote trailer's totals, with the variant the layout's rule chooses.
TRegistro::TParte TotaisLoteDe(const TDeclaracaoCnab240& leiaute) {
    if (leiaute.VariantesTrailerLote.empty()) return TotaisLote;
    std::vector<TRegistro::TAlternativa> alternativas;
    for (const TTabelaCampos* variante : leiaute.VariantesTrailerLote) alternativas.push_back({TotaisLote, {variante}});
    return {std::move(alternativas), leiaute.VarianteTrailerLote};
}

}  // namespace

TLeiauteCnab240::TLeiauteCnab240(TDeclaracaoCnab240 declaracao, std::source_location onde)
    : TDeclaracaoCnab240(std::move(declaracao)),
      chaveHeaderArquivo_(ChaveCnab240(Banco, Fixo("0000"), "0")),
      chaveHeaderLote_(ChaveCnab240(Banco, DoLote("numero_lote"), "1")),
      chaveTrailerLote_(ChaveCnab240(Banco, DoLote("numero_lote"), "5")),
      chaveTrailerArquivo_(ChaveCnab240(Banco, Fixo("9999"), "9")),
      HeaderArquivo(LarguraCnab240,
                    {chaveHeaderArquivo_, Reservado9a17, EmpresaInscricao, HeaderArquivoConvenio, EmpresaConta, BancoArquivo,
                     HeaderArquivoGeracao, VersaoArquivo, HeaderArquivoReservado},
                    {&DiferencasHeaderArquivo}, onde),
      HeaderLote(LarguraCnab240,
                 {chaveHeaderLote_, ServicoLote, EmpresaInscricao, ConvenioLote, EmpresaConta, EnderecoEmpresa, FimLote},
                 {&DiferencasHeaderLote}, onde),
      TrailerLote(LarguraCnab240, {chaveTrailerLote_, Reservado9a17, TotaisLoteDe(*this)}, {&DiferencasTrailerLote}, onde),
      TrailerArquivo(LarguraCnab240, {chaveTrailerArquivo_, Reservado9a17, TotaisArquivo}, {&DiferencasTrailerArquivo},
                     onde) {}

namespace {

// Q_Lote on the batch's lotes.
void AbreLotes(const TContextoRegistro& c) {
    TQuery& lote = c.Lote();
    lote.Close();
    lote.ParamByName("sequencial_pagamento").SetAsFloat(c.Pagamento().FieldByName("sequencial_pagamento").AsFloat());
    lote.Open();
}

// The row of Q_Lote whose item query gives an item: the query binds the
// lote's modality and purpose as text, and a lote of no purpose asks for
// the items of none.
class TLoteDoItem {
public:
    explicit TLoteDoItem(TQuery& lote) {
        for (lote.First(); !lote.Eof(); lote.Next()) {
            indices_.insert({modalidade_.In(lote).AsString(), finalidade_.In(lote).AsString()}, int(linhas_.size()));
            linhas_.push_back(lote.GetBookmark());
        }
    }
    // The lote's index from 0, or -1 for an item no lote's query gives.
    int operator()(TQuery& item) const {
        const TField& modalidade = modalidade_.In(item);
        const TField& finalidade = finalidade_.In(item);
        const QString propria = finalidade.AsString();
        if (modalidade.IsNull() || (!finalidade.IsNull() && propria.isEmpty())) return -1;
        return indices_.value({modalidade.AsString(), propria}, -1);
    }
    TBookmark Linha(int indice) const { return linhas_[size_t(indice)]; }
    int Lotes() const { return int(linhas_.size()); }

private:
    const TFieldRef modalidade_{QStringLiteral("modalidade_pagamento")}, finalidade_{QStringLiteral("finalidade_doc")};
    QHash<std::pair<QString, QString>, int> indices_;
    std::vector<TBookmark> linhas_;
};

// A detail record's number in its lote has five digits, a lote's number four.
constexpr int MaiorNumeroNoLote = 99999;
constexpr int MaiorNumeroDeLotes = 9999;

// What a lote's items take: the numbers of their records (one for an item
// of no record, or of a layout that numbers the items) and the records.
struct TContagemLote {
    qint64 numeros = 0;
    qint64 registros = 0;
};

// The lines of the file the writer would write for lotes of these items.
qint64 RegistrosDoArquivo(const TLeiauteCnab240& leiaute, const std::vector<TContagemLote>& lotes) {
    qint64 linhas = leiaute.HeaderArquivoNaAbertura || !lotes.empty() ? 2 : 1;
    for (const TContagemLote& lote : lotes)
        linhas += lote.registros + (lote.registros > 0 || !leiaute.HeaderLoteNoPrimeiroRegistro ? 2 : 1);
    return linhas;
}

// What the check pass found of the batch's items for the writing: each
// row of Q_Lote's items, in the order Q_Arquivo holds them (the rows its
// query of the lote would give), and every item's amount in whole cents.
struct TItensDoPagamento {
    std::vector<std::vector<TBookmark>> lotes;
    qint64 centavos = 0;
    std::optional<TLoteDoItem> loteDoItem;  // on Q_Lote as the check pass opened it
};

// Counted on the batch's items as the check pass holds them, each in the
// lote the writer would give it; the item that passes a lote's last number
// carries the problem, a file the bank cannot read whole is the batch's and
// false.
bool ContaArquivoCnab240(TGeracaoRemessa& g, const TLeiauteCnab240& leiaute, TItensDoPagamento& itens) {
    static const TFieldRef valorBruto(QStringLiteral("VALOR_BRUTO"));
    TContextoRegistro c(g.Envio, g.Senha);
    AbreLotes(c);
    TQuery& lote = c.Lote();
    const TLoteDoItem& loteDoItem = itens.loteDoItem.emplace(lote);
    if (loteDoItem.Lotes() > MaiorNumeroDeLotes) {
        GravaLogRemessa(QStringLiteral("O pagamento tem %1 lotes, mais do que os 9.999 que o arquivo numera:"
                                       " divida o pagamento em pagamentos menores!")
                            .arg(loteDoItem.Lotes()),
                        0, 0);
        return false;
    }
    std::vector<TContagemLote> lotes(size_t(loteDoItem.Lotes()));
    itens.lotes.assign(lotes.size(), {});
    itens.centavos = 0;
    TQuery& a = c.Arquivo();
    for (a.First(); !a.Eof(); a.Next()) {
        itens.centavos += EmCentavos(valorBruto.In(a).AsFloat());
        const int indice = loteDoItem(a);
        if (indice < 0) continue;
        itens.lotes[size_t(indice)].push_back(a.GetBookmark());
        lote.GotoBookmark(loteDoItem.Linha(indice));
        const int registros = int(leiaute.Detalhes(c).size());
        TContagemLote& contagem = lotes[size_t(indice)];
        const qint64 antes = contagem.numeros;
        contagem.numeros += leiaute.SequencialPorItem ? 1 : std::max(1, registros);
        contagem.registros += registros;
        if (antes <= MaiorNumeroNoLote && contagem.numeros > MaiorNumeroNoLote)
            g.Registra(QStringLiteral("O lote da modalidade %1 passa de 99.999 registros, que o arquivo não consegue numerar:"
                                      " divida o pagamento em pagamentos menores!")
                           .arg(ModalidadeLote(c)));
    }
    if (RegistrosDoArquivo(leiaute, lotes) <= MaiorNumeroDeRegistros) return true;
    GravaLogRemessa(FalhaRegistrosDemais(), 0, 0);
    return false;
}

class TLotesCnab240 {
public:
    TLotesCnab240(TGeracaoRemessa& g, const TLeiauteCnab240& leiaute, const TItensDoPagamento& itens)
        : c_(g.Envio, g.Senha),
          itens_(itens),
          leiaute_(leiaute),
          hoje_(Date()) {}

    void Escreve() {
        TF_Enviar_Pagamento_Banco_Senha& senha = c_.Senha;
        senha.ValorTotalPagar = double(itens_.centavos) / 100;
        senha.SomaValoresPagamento = 0;
        senha.QtdeRegistrosArquivo = 0;
        QtdeDetalhes = 0;
        c_.QtdeRegistrosLote = 1;
        c_.CentavosTotalLote = 0;

        // Q_Lote as the check pass opened it: the lotes of the items it fetched.
        TQuery& lote = c_.Lote();
        if (leiaute_.HeaderArquivoNaAbertura) HeaderArquivo();
        for (lote.First(); !lote.Eof(); lote.Next()) {
            if (lote.RecNo() == 1 && !leiaute_.HeaderArquivoNaAbertura) HeaderArquivo();
            headerLoteEscrito_ = false;
            if (!leiaute_.HeaderLoteNoPrimeiroRegistro) HeaderLote();
            c_.CentavosAcrescimosLote = 0;
            c_.CentavosDeducoesLote = 0;
            EscreveItens(itens_.lotes[size_t(lote.RecNo() - 1)]);
            Controle(leiaute_.TrailerLote);
            c_.QtdeRegistrosLote = 1;
            c_.CentavosTotalLote = 0;
        }
        Controle(leiaute_.TrailerArquivo);
        // The host finds the items read through, as after a lote's query.
        TQuery& a = c_.Arquivo();
        a.Last();
        a.Next();
    }

private:
    void HeaderArquivo() { Controle(leiaute_.HeaderArquivo); }

    void HeaderLote() {
        Controle(leiaute_.HeaderLote);
        ++c_.QtdeRegistrosLote;
        headerLoteEscrito_ = true;
    }

    // Counted before it is written: the file trailer carries its own count.
    void Controle(const TRegistro& registro) {
        ++c_.Senha.QtdeRegistrosControle;
        ++c_.Senha.QtdeRegistrosArquivo;
        GravaRegistro(registro(c_));
    }

    void EscreveItens(const std::vector<TBookmark>& itens) {
        TQuery& a = c_.Arquivo();
        c_.SequencialLote = 0;
        for (const TBookmark item : itens) {
            a.GotoBookmark(item);
            EscreveItem();
        }
    }

    void EscreveItem() {
        ++c_.SequencialLote;
        c_.ValorPagamento = valorBruto_.In(c_.Arquivo()).AsFloat();
        leiaute_.AcrescimosDeducoes(c_, hoje_);
        const std::vector<const TRegistro*> registros = leiaute_.Detalhes(c_);
        if (!registros.empty() && !headerLoteEscrito_) HeaderLote();
        const QString referencia = registros.empty() ? QString() : seuNumero_(c_).value_or(QString());
        for (size_t i = 0; i < registros.size(); ++i) {
            if (i > 0) {
                if (!leiaute_.SequencialPorItem) ++c_.SequencialLote;
                ContaDetalhe();
            }
            GravaRegistro((*registros[i])(c_), referencia);
        }
        ContaDetalhe();
        c_.CentavosTotalLote += EmCentavos(leiaute_.ValorNoLote(c_));
        c_.CentavosAcrescimosLote += EmCentavos(c_.ValorAcrescimos);
        c_.CentavosDeducoesLote += EmCentavos(c_.ValorDeducoes);
        // Only what the file carries counts towards the total the check compares.
        if (registros.empty()) return;
        somaCentavos_ += EmCentavos(c_.ValorPagamento);
        c_.Senha.SomaValoresPagamento = double(somaCentavos_) / 100;
        c_.UltimaModalidadeEscrita = ModalidadeLote(c_);
    }

    void ContaDetalhe() {
        ++QtdeDetalhes;
        ++c_.QtdeRegistrosLote;
        ++c_.Senha.QtdeRegistrosArquivo;
    }

    TContextoRegistro c_;
    const TItensDoPagamento& itens_;
    const TLeiauteCnab240& leiaute_;
    const TDateTime hoje_;  // the day the file is made, for every item
    const TFieldRef valorBruto_{QStringLiteral("VALOR_BRUTO")};
    const TFonteCampo seuNumero_ = SeuNumero();
    qint64 somaCentavos_ = 0;
    bool headerLoteEscrito_ = false;
};

}  // namespace

void UsaLeiauteCnab240(TGeradorRemessa& gerador, const TLeiauteCnab240& leiaute) {
    // The writing walks the items as the check pass counted them.
    const auto itens = std::make_shared<TItensDoPagamento>();
    gerador.ContaArquivo = [&leiaute, itens](TGeracaoRemessa& g) { return ContaArquivoCnab240(g, leiaute, *itens); };
    gerador.Escreve = [&leiaute, itens](TGeracaoRemessa& g) { TLotesCnab240(g, leiaute, *itens).Escreve(); };
    gerador.RegistrosDoItem = [&leiaute, itens](TGeracaoRemessa& g) -> std::vector<const TRegistro*> {
        const TContextoRegistro c(g.Envio, g.Senha);
        const int indice = (*itens->loteDoItem)(c.Arquivo());
        if (indice < 0) return {};
        c.Lote().GotoBookmark(itens->loteDoItem->Linha(indice));
        return leiaute.Detalhes(c);
    };
}
