// The broker exchange: print a Connect request, parse a reply.

#include <benchmark/benchmark.h>

#include <memory>

#include "Foundation/StackStream.h"
#include "Foundation/XmlElement.h"
#include "Foundation/XmlParse.h"

static void BM_PrintConnectRequest(benchmark::State& state) {
    // The element and its attributes are built once, outside the loop, so only printing into a
    // fresh stack stream is timed.
    XmlElement request("Connect");
    request.addAttribute("Service", "SQL2");
    request.addAttribute("Database", "test");
    request.addAttribute("User", "dba");
    // This value holds '&' and '<', so printing it exercises attribute escaping.
    request.addAttribute("Schema", "user & <schema>");
    for (auto _ : state) {
        StackStream stream;
        request.print(0, &stream);
        benchmark::DoNotOptimize(stream.getLength());
    }
}
BENCHMARK(BM_PrintConnectRequest);

static void BM_ParseReply(benchmark::State& state) {
    static const char reply[] =
        "<Response Status=\"0\" Address=\"127.0.0.1\" Port=\"48006\" Ciphers=\"None,AES\" "
        "Message=\"a &lt; b\"/>";
    for (auto _ : state) {
        // sizeof counts the terminating NUL, which the parser is not given.
        XmlParse parser(sizeof reply - 1, reply);
        std::unique_ptr<XmlElement> root(parser.parse());
        benchmark::DoNotOptimize(root->getAttribute("Port"));
    }
}
BENCHMARK(BM_ParseReply);
