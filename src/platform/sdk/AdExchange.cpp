/*
 * Answers ad requests in one of two ways, both ending in Deliver on the main thread. Without a
 * server, Decide settles the outcome at once and the answer waits in due_ until Poll reaches its
 * time. With a server, a worker thread asks over HTTP and posts the decision to the main-thread
 * queue. Unanswered requests are tracked in open_ and pending_, and a generation number lets
 * AbandonPending and Reset void answers that were already posted.
 */
#include "platform/sdk/AdExchange.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

#include "platform/engine/Engine.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/sdk/HttpClient.h"
#include "platform/sdk/SdkHost.h"
#include "platform/sdk/SdkTrace.h"

namespace sdk {
namespace {

constexpr std::size_t kMaxAnswerBytes = std::size_t{64} * 1024;

// Stays at 0 while there is no engine.
double Now() {
  engine::Engine* e = engine::Engine::TryGet();
  return e ? e->realTime() : 0;
}

std::string UrlEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Read as unsigned, because isalnum and the shift below need a non-negative value. A space
  // (0x20) becomes "%20", a comma "%2C".
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string Join(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : ",") + w;
  return out;
}

void TraceRequest(const char* event, const AdLoadRequest& r, nlohmann::json fields) {
  fields["for"] = r.network;
  SdkTrace::Get().Write({"exchange", event, r.format, r.unit, {}, std::move(fields)});
}

}  // namespace

nlohmann::json AdDecision::ToJson() const {
  return {{"filled", filled},
          {"error", AdErrorCodeName(error)},
          {"message", message},
          {"latency", latency},
          {"request", request},
          {"ad", ad},
          {"revenue", revenue},
          {"currency", currency},
          {"precision", AdPrecisionName(precision)},
          {"duration", duration},
          {"closeAfter", closeAfter}};
}

std::optional<AdDecision> AdDecision::FromJson(const nlohmann::json& j) {
  if (!j.is_object()) return std::nullopt;
  // A missing field or a wrong type throws inside and ends as nothing, so callers never get a
  // half-read decision.
  try {
    AdDecision d;
    d.filled = j.at("filled").get<bool>();
    auto error = AdErrorCodeFromName(j.at("error").get<std::string>());
    auto precision = AdPrecisionFromName(j.at("precision").get<std::string>());
    if (!error || !precision) return std::nullopt;
    d.error = *error;
    d.precision = *precision;
    d.message = j.at("message").get<std::string>();
    d.latency = j.at("latency").get<double>();
    d.request = j.at("request").get<std::uint64_t>();
    d.ad = j.at("ad").get<std::uint64_t>();
    d.revenue = j.at("revenue").get<double>();
    d.currency = j.at("currency").get<std::string>();
    d.duration = j.at("duration").get<double>();
    d.closeAfter = j.at("closeAfter").get<double>();
    // A filled answer names its ad; an unfilled one says why.
    if (d.filled == (d.error != AdErrorCode::None) || (d.filled && d.ad == 0)) return std::nullopt;
    return d;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

AdExchange& AdExchange::Get() { return engine::Services::Current().Get<AdExchange>(); }

AdExchange::AdExchange() : AdExchange(engine::Services::Current()) {}

// Workers post to the main-thread queue until they are joined in the destructor;
// the queue was made before the exchange, so it outlives it.
AdExchange::AdExchange(engine::Services& services)
    : queue_(&services.Get<engine::MainThreadQueue>()), random_(profile_.seed) {}

// Joins the workers, which reach this exchange through a raw pointer.
AdExchange::~AdExchange() { Reset(); }

void AdExchange::SetProfile(AdProfile profile) {
  profile_ = std::move(profile);
  random_.seed(profile_.seed);
}

void AdExchange::SetServer(std::string url) {
  // AskServer appends "load?" directly, so the URL must end in a slash. Empty stays empty, since
  // that selects the embedded path.
  if (!url.empty() && url.back() != '/') url += '/';
  server_ = std::move(url);
}

void AdExchange::AddTestUnit(const std::string& unit) {
  if (!IsTestUnit(unit)) testUnits_.push_back(unit);
}

bool AdExchange::IsTestUnit(const std::string& unit) const {
  auto in = [&](const std::vector<std::string>& v) { return std::find(v.begin(), v.end(), unit) != v.end(); };
  // An empty identifier is never a test unit, even if it was listed.
  return !unit.empty() && (in(testUnits_) || in(profile_.testUnits));
}

AdDecision AdExchange::Decide(const AdLoadRequest& request) {
  const AdFillTerms& terms = profile_.TermsFor(request.network, request.format, request.unit);
  // Two draws for every request, so one request's outcome never shifts the next one's.
  auto draw = [this] { return double(random_() >> 11) * 0x1.0p-53; };
  // A draw keeps 53 random bits and lies in [0, 1), so a fill of 1 always passes and a timeout of
  // 0 never does.
  const double timeoutDraw = draw(), fillDraw = draw();
  const bool test = IsTestUnit(request.unit);
  AdDecision d;
  d.request = ++requests_;
  d.latency = terms.latency;
  d.duration = terms.duration;
  d.closeAfter = terms.closeAfter;
  // The order matters: a time-out wins over a fill. With timeout 0.1 and fill 0.8, draws 0.05 and
  // 0.5 time out, 0.25 and 0.5 fill, 0.25 and 0.9 end in the terms' error.
  if (request.unit.empty()) {
    d.error = AdErrorCode::InvalidRequest;
    d.message = "the request names no unit identifier";
  } else if (!test && timeoutDraw < terms.timeout) {
    d.error = AdErrorCode::Timeout;
    d.message = "the exchange did not answer in time";
  } else if (test || fillDraw < terms.fill) {
    d.filled = true;
    // Counted up before use, so a filled ad never has serial 0, which FromJson refuses.
    d.ad = ++ads_;
    d.revenue = terms.revenue;
    d.currency = terms.currency;
    d.precision = terms.precision;
  } else {
    d.error = terms.error;
    d.message = terms.error == AdErrorCode::NoFill
                    ? "no ad for this request"
                    : std::string("the exchange answered ") + AdErrorCodeName(terms.error);
  }
  return d;
}

void AdExchange::RequestAsync(const AdLoadRequest& request, Answer answer) {
  ++pending_;
  const std::uint64_t n = ++sent_;
  open_.emplace(n, request);
  TraceRequest("request", request,
               {{"n", n}, {"keywords", request.keywords}, {"via", server_.empty() ? "embedded" : server_}});
  if (server_.empty()) {
    SdkHost::Ensure();
    AdDecision d = Decide(request);
    // With a latency of 0.5 and a limit of 5, a request made at 10 is due at 10.5, or at 15 when
    // it times out.
    const double wait = d.error == AdErrorCode::Timeout ? timeout_ : d.latency;
    due_.emplace(Now() + wait, Due{n, request, std::move(d), std::move(answer)});
    return;
  }
  const std::uint64_t generation = generation_;
  std::lock_guard lock(threadsMutex_);
  // Finished workers are joined here, so a long session does not keep them all.
  std::erase_if(workers_, [](Worker& w) {
    // The flag is the worker's last act, so this join hardly waits.
    if (!*w.done) return false;
    w.thread.join();
    return true;
  });
  auto done = std::make_shared<std::atomic<bool>>(false);
  // The worker gets copies of the URL, time limit and generation, because the main thread may
  // change those members while it runs.
  std::thread t([this, n, url = server_, request, timeout = timeout_, generation, answer = std::move(answer), done] {
    AdDecision d = AskServer(url, request, timeout);
    queue_->Post([this, n, generation, request, d, answer] {
      // Compared on the main thread. A stale answer must not reach Deliver, which would lower
      // pending_ for a request no longer counted.
      if (generation == generation_) Deliver(n, request, d, answer);
    });
    *done = true;
  });
  workers_.push_back({std::move(t), std::move(done)});
}

AdDecision AdExchange::AskServer(const std::string& url, const AdLoadRequest& r, double timeout) {
  const std::string full = url + "load?network=" + UrlEncode(r.network) + "&format=" + UrlEncode(r.format) +
                           "&unit=" + UrlEncode(r.unit) + "&keywords=" + UrlEncode(Join(r.keywords)) +
                           "&timeout=" + std::to_string(timeout);
  HttpClient::Reply reply = HttpClient::Get(full, float(timeout), kMaxAnswerBytes);
  AdDecision d;
  if (!reply.transferred) {
    // A time-out is recognised by curl's own message text; other failed transfers count as network
    // errors.
    d.error =
        reply.error == curl_easy_strerror(CURLE_OPERATION_TIMEDOUT) ? AdErrorCode::Timeout : AdErrorCode::NetworkError;
    d.message = "ad server " + url + ": " + reply.error;
    return d;
  }
  if (reply.status != 200) {
    d.error = AdErrorCode::InternalError;
    d.message = "ad server " + url + " answered HTTP " + std::to_string(reply.status);
    return d;
  }
  // Parsing without exceptions turns broken text into a discarded value, which FromJson refuses
  // because it is no object.
  auto parsed = AdDecision::FromJson(nlohmann::json::parse(reply.body, nullptr, false));
  if (!parsed) {
    d.error = AdErrorCode::InternalError;
    d.message = "ad server " + url + " answered something that is not a decision";
    return d;
  }
  return *parsed;
}

int AdExchange::AbandonPending(const std::string& reason) {
  const int abandoned = int(open_.size());
  for (const auto& [n, request] : open_) TraceRequest("abandoned", request, {{"n", n}, {"reason", reason}});
  open_.clear();
  due_.clear();
  pending_ = 0;
  // Answers still on their way from the server are dropped when they arrive.
  ++generation_;
  return abandoned;
}

void AdExchange::Poll(double realTime) {
  // Answers may request again; those wait at least until the next poll.
  std::vector<Due> ready;
  // Keys are sorted, so the loop stops at the first answer not yet due; equal times keep their
  // request order. The small margin absorbs rounding.
  while (!due_.empty() && due_.begin()->first <= realTime + 1e-9) {
    ready.push_back(std::move(due_.begin()->second));
    due_.erase(due_.begin());
  }
  for (const Due& d : ready) Deliver(d.n, d.request, d.decision, d.answer);
}

void AdExchange::Deliver(std::uint64_t n, const AdLoadRequest& request, const AdDecision& d, const Answer& answer) {
  --pending_;
  open_.erase(n);
  nlohmann::json fields = {{"n", n}, {"filled", d.filled}};
  if (d.filled) {
    fields["ad"] = d.ad;
  } else {
    fields["error"] = AdErrorCodeName(d.error);
    fields["message"] = d.message;
  }
  TraceRequest("answer", request, std::move(fields));
  // Runs last, when the request is already off the books, so the answer may ask for another ad.
  if (answer) answer(d);
}

void AdExchange::Reset() {
  std::vector<Worker> workers;
  {
    std::lock_guard lock(threadsMutex_);
    // Taken out under the lock and joined after it is released.
    workers.swap(workers_);
  }
  for (auto& w : workers)
    if (w.thread.joinable()) w.thread.join();
  // Joined workers may have left answers in the queue; the new number voids them.
  ++generation_;
  due_.clear();
  open_.clear();
  pending_ = 0;
  profile_ = AdProfile::Embedded();
  random_.seed(profile_.seed);
  // Only this counter restarts: ads_ and sent_ run on, so ad serials and request numbers do not
  // repeat after a reset.
  requests_ = 0;
  server_.clear();
  timeout_ = 5;
  testUnits_.clear();
}

}  // namespace sdk
