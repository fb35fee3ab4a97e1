/*
 * Holds the one HTML page that a payer opens from a charge's QR Code link; the service serves it
 * under /demonstracao/. The page's script reads the txid and asks GET /v1/demonstracao/situacao
 * for that charge. It fills the fields from the answer and enables the confirm button only when
 * the charge is neither paid nor refused. A click sends POST /v1/demonstracao/pagamento with the
 * txid as JSON. An answer of 410 shows the refusal and locks the button, any other failure shows
 * the error and enables the button again, and success shows the payment time.
 */
#include "TServicoDemonstracao.h"

namespace tecoro::demo {

// The address carries "#/<txid>/..." (percent-encoded); only the txid is taken from it, and the charge's amount,
// comment, times and state are asked of the service. Texts are shown with textContent, never as markup.
const std::string& PaginaDemonstracao()
{
    // The page is built once, on the first call, as a function-local static, whose initialisation
    // is thread-safe since C++11. It is returned by reference, so every request reuses the same
    // text. The script's reais() rounds to whole cents before splitting. For example, 1234.5
    // becomes 123450 cents, the integer part 1234 gets dot separators, and the cents are padded to
    // two digits, giving "R$ 1.234,50". A value that is not a number shows "-".
    static const std::string pagina = R"HTML(<!DOCTYPE html>
<html lang="pt-BR">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Tecoro - Pagamento de demonstração</title>
<style>
  body { font-family: system-ui, sans-serif; background: #f3f5f7; margin: 0; color: #1d2733; }
  main { max-width: 26rem; margin: 2rem auto; background: #fff; border-radius: 12px; padding: 1.5rem;
         box-shadow: 0 2px 10px rgba(0,0,0,.08); }
  h1 { font-size: 1.2rem; margin: 0 0 .25rem; }
  .aviso { color: #b3261e; font-size: .85rem; margin: 0 0 1rem; }
  .valor { font-size: 2.2rem; font-weight: 700; margin: .5rem 0; }
  .rotulo { color: #5b6675; font-size: .8rem; margin-top: .8rem; }
  .txid { font-family: monospace; font-size: .8rem; word-break: break-all; }
  button { width: 100%; margin-top: 1.5rem; padding: .9rem; font-size: 1rem; border: 0; border-radius: 8px;
           background: #1a7f37; color: #fff; cursor: pointer; }
  button:disabled { background: #9aa5b1; cursor: default; }
  #situacao { margin-top: 1rem; font-weight: 600; min-height: 1.2rem; }
  .ok { color: #1a7f37; } .erro { color: #b3261e; }
</style>
</head>
<body>
<main>
  <h1>Pagamento PIX de demonstração</h1>
  <p class="aviso">Demonstração: nenhum dinheiro é transferido.</p>
  <div class="rotulo">Valor</div>
  <div class="valor" id="valor">-</div>
  <div class="rotulo">Comentário</div>
  <div id="comentario">-</div>
  <div class="rotulo">Criada em</div>
  <div id="criada">-</div>
  <div class="rotulo" id="rotuloExpira">Válida até</div>
  <div id="expira">-</div>
  <div class="rotulo">Identificador da cobrança</div>
  <div class="txid" id="txid">-</div>
  <button id="confirmar" disabled>Confirmar pagamento</button>
  <div id="situacao"></div>
</main>
<script>
(function () {
  var partes = location.hash.replace(/^#\/?/, '').split('/');
  var txid = '';
  try { txid = decodeURIComponent(partes[0] || ''); } catch (e) { txid = partes[0] || ''; }
  var botao = document.getElementById('confirmar');
  var situacao = document.getElementById('situacao');
  function campo(id, texto) { document.getElementById(id).textContent = texto; }
  function mostrar(texto, classe) { situacao.textContent = texto; situacao.className = classe || ''; }
  // "R$ 12.345,67" from a number of reais.
  function reais(v) {
    var centavos = Math.round(Number(v) * 100);
    if (!isFinite(centavos)) { return '-'; }
    var inteiro = String(Math.floor(centavos / 100)).replace(/\B(?=(\d{3})+(?!\d))/g, '.');
    return 'R$ ' + inteiro + ',' + String(centavos % 100).padStart(2, '0');
  }
  // "13/12/2026 12:54" from the service's "2026-12-13 12:54:00".
  function data(t) {
    var m = /^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2})/.exec(t || '');
    return m ? m[3] + '/' + m[2] + '/' + m[1] + ' ' + m[4] + ':' + m[5] : '-';
  }
  function pago(quando, devolvido) {
    botao.disabled = true;
    botao.textContent = 'Pagamento confirmado';
    if (devolvido) {
      mostrar('Pagamento confirmado em ' + data(quando) + '. Devolvido ao pagador: ' + reais(devolvido) + '.', 'ok');
      return;
    }
    mostrar('Pagamento confirmado em ' + data(quando) + '. O caixa verá a cobrança como recebida em instantes.', 'ok');
  }
  function recusada(texto) {
    botao.disabled = true;
    botao.textContent = 'Pagamento indisponível';
    mostrar(texto, 'erro');
  }
  // Everything shown about the charge is what the service holds for its txid: the address gives only the txid.
  function preencher(j) {
    campo('valor', reais(j.valor));
    campo('comentario', j.comentario || '(sem comentário)');
    campo('criada', data(j.criada));
    campo('expira', j.expira ? data(j.expira) : 'sem prazo');
  }
  campo('txid', txid || '-');
  if (!txid) { mostrar('Endereço incompleto: abra esta página pelo QR Code da cobrança.', 'erro'); return; }
  fetch('/v1/demonstracao/situacao?txid=' + encodeURIComponent(txid))
    .then(function (r) {
      if (r.status === 404) { mostrar('Cobrança não encontrada.', 'erro'); return null; }
      if (!r.ok) { throw new Error(); }
      return r.json();
    })
    .then(function (j) {
      if (!j) { return; }
      preencher(j);
      if (j.datapaga) { pago(j.datapaga, j.devolvido); }
      else if (j.mensagem) { recusada(j.mensagem); }
      else { botao.disabled = false; }
    })
    .catch(function () { mostrar('Serviço de demonstração indisponível.', 'erro'); });
  botao.addEventListener('click', function () {
    botao.disabled = true;
    mostrar('Confirmando...');
    fetch('/v1/demonstracao/pagamento', {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ txid: txid })
    })
      .then(function (r) {
        if (r.status === 410) { return r.text().then(function (t) { recusada(t); return null; }); }
        if (!r.ok) { return r.text().then(function (t) { throw new Error(t); }); }
        return r.json();
      })
      .then(function (j) { if (j) { pago(j.datapaga); } })
      .catch(function (e) { botao.disabled = false; mostrar(e.message || 'Falha ao confirmar.', 'erro'); });
  });
})();
</script>
</body>
</html>
)HTML";
    // data() only rewrites a leading "yyyy-mm-dd hh:mm" (space or T between date and time) into
    // day/month/year order and drops the seconds and any zone; a missing text or any other form
    // shows "-". The status answer shows the refund line only when its devolvido is truthy, and a
    // message member marks the charge as refused.
    return pagina;
}

} // namespace tecoro::demo
