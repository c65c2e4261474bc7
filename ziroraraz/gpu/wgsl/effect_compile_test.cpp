// The WGSL front end: the ready-made effects and the template's calls compile,
// wrong texts are refused with their place, and every loop carries the guard.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "ziroraraz/gpu/effects/shader_presets.hpp"
#include "ziroraraz/gpu/wgsl/effect_compile.hpp"
#include "ziroraraz/gpu/wgsl/wgsl_to_glsl.hpp"

namespace corvalith::ziroraraz::wgsl {
namespace {

std::string effect_returning(const std::string& body) {
  return "fn effect(uv: vec2<f32>) -> vec4<f32> {\n" + body + "\n}\n";
}

TEST(EffectCompile, EveryReadyMadeEffectAndTheNewEffectTextCompile) {
  // Fatal on a mismatch, because index 6 is read further down.
  ASSERT_EQ(shader_effect_presets().size(), 8U);
  for (const auto& p : shader_effect_presets()) {
    auto r = compile_effect(p.text);
    // The message is evaluated only when the check fails, so `error()` isn't called on a result
    // that holds a value.
    EXPECT_TRUE(r) << p.id << ": " << r.error();
  }
  auto fresh = compile_effect(new_shader_effect_text());
  EXPECT_TRUE(fresh) << fresh.error();
  EXPECT_EQ(find_shader_preset("old_film"), shader_effect_presets()[6].text);
  EXPECT_FALSE(find_shader_preset("plasma"));
}

// One text uses many features together: an array constant with an inferred type, `continue`, a
// `continuing` block with `break if`, a shared `default` switch, matrices and the texture calls.
// Only compiling is checked, through the GLSL compiler too; no computed value is looked at.
TEST(EffectCompile, TheLanguageAnEffectNeedsCompiles) {
  const std::string text = R"(
alias V = vec3<f32>;
const STEPS = 4;
const WEIGHTS = array(1.0, 2.0, 1.0);
fn luma(c: V) -> f32 { return dot(c, V(0.2126, 0.7152, 0.0722)); }
fn effect(uv: vec2<f32>) -> vec4<f32> {
  var sum = vec4<f32>();
  for (var i = 0; i < STEPS; i++) {
    if i == 2 { continue; }
    sum += pic(uv + vec2f(f32(i), 0.0) / size()) * WEIGHTS[i % 3];
  }
  var n = 0u;
  loop {
    n += 1u;
    if n > 3u { break; }
    continuing { break if n >= 10u; }
  }
  var k = 3;
  while k > 0 { k -= 1; }
  switch k { case 0, 1: { sum.x += 0.1; } default: { } }
  let m = mat2x2<f32>(1.0, 0.0, 0.0, 1.0) * vec2(uv.x, 1.0 - uv.y);
  let t = textureSampleLevel(image, pick, m, 0.0) + textureLoad(second, vec2<i32>(0, 0), 0);
  let d = vec2<f32>(textureDimensions(image));
  let q = select(0.0, 1.0, luma(sum.rgb) > 0.5) + f32(n) + f32(k) + d.x * 0.0 + time() * params().x;
  return vec4<f32>(sum.rgb / 8.0 + t.rgb * 0.0, clamp(q, 0.0, 1.0)) % vec4(2.0);
}
)";
  auto r = compile_effect(text);
  EXPECT_TRUE(r) << r.error();
}

TEST(EffectCompile, WrongTextsAreRefusedWithTheirPlace) {
  // A hundred nested parentheses, well past the 64 levels that the expected message names.
  std::string deep = "fn effect(uv: vec2<f32>) -> vec4<f32> { return vec4<f32>(" + std::string(100, '(') + "1.0" +
                     std::string(100, ')') + "); }";
  std::string spread;
  // Each function calls the one before it twice, so the short text asks for 2^19 = 524288 runs of
  // `f1` from one call of `f20`. The refusal has to come from cost multiplied through the calls,
  // not from the length of the text.
  for (int i = 0; i < 20; ++i) {
    spread += "fn f" + std::to_string(i + 1) + "(x: f32) -> f32 { return " +
              (i == 0 ? std::string("x * 2.0 + 1.0") : "f" + std::to_string(i) + "(x) + f" + std::to_string(i) + "(x)") +
              "; }\n";
  }
  spread += effect_returning("return vec4<f32>(f20(uv.x));");
  struct Case {
    std::string text;
    std::string want;  // a regular expression
  };
  // The patterns are searched for, not matched whole; `^` and `$` stand where the entire message
  // matters. Lines and columns count from 1, and a missing semicolon is reported at the token
  // found instead: the closing brace at 1:56.
  const Case cases[] = {
      {"fn effect(uv: vec2<f32>) -> vec4<f32> { return pic(uv) }", R"(^wgsl:1:56: expected ';', found '\}'$)"},
      {"fn other() {}", "the shader has no `fn effect\\(uv: vec2<f32>\\) -> vec4<f32>`"},
      {"fn effect(uv: vec2<f32>) -> vec3<f32> { return vec3<f32>(); }",
       "^wgsl:1:1: `effect` must be `fn effect\\(uv: vec2<f32>\\) -> vec4<f32>`$"},
      {effect_returning("  return foo;"), "^wgsl:2:10: unknown name 'foo'$"},
      {effect_returning("  let a: f32 = 1i;\n  return pic(uv);"), "wgsl:2:16: expected f32, found i32"},
      {effect_returning("  let a = 1.0;\n  a = 2.0;\n  return pic(uv);"), "wgsl:3:3: only a var can change"},
      {effect_returning("  if uv.x > 0.5 { return pic(uv); }"), "'effect' can reach its end without returning a value"},
      {"fn a() -> f32 { return b(); }\nfn b() -> f32 { return a(); }\n" + effect_returning("return vec4<f32>(a());"),
       "calls itself"},
      {effect_returning("  let a = array<f32, 2>(1.0, 2.0);\n  return vec4<f32>(a[2]);"), "wgsl:3:22: the index 2 is out of bounds"},
      {effect_returning("  var a: array<f32, 5000>;\n  return pic(uv);"), "too big"},
      {effect_returning("  let a = 1u & 2u | 3u;\n  return pic(uv);"), "needs parentheses"},
      {effect_returning("  let a = 1 < 2 < 3;\n  return pic(uv);"), "can't be chained"},
      {deep, "nests deeper than 64 levels"},
      {spread, "does too much for each point"},
      {"fn pic(uv: vec2<f32>) -> vec4<f32> { return vec4<f32>(); }\n" + effect_returning("return pic(uv);"),
       "'pic' is the effect template's own name"},
      {"struct S { a: f32 }\n" + effect_returning("return pic(uv);"), "structures aren't taken"},
      {effect_returning("  let p = &uv;\n  return pic(uv);"), "pointers aren't taken"},
      {effect_returning("  return vec4<f32>(1.0h);"), "16-bit floats"},
      {effect_returning("  let x = 1 / 0;\n  return pic(uv);"), "division by zero"},
      {effect_returning("  sin(1.0);\n  return pic(uv);"), "the result of sin isn't used"},
      {effect_returning("  loop { continuing { return; } }"), "'return' can't be in a continuing block"},
  };
  for (const auto& c : cases) {
    // Only the translation runs, so the refusal must come from the WGSL front end and not from the
    // GLSL compiler.
    auto r = translate_effect(c.text);
    // Fatal, since a text that was accepted has no error to read on the next line.
    ASSERT_FALSE(r) << c.text;
    EXPECT_TRUE(std::regex_search(r.error(), std::regex(c.want))) << r.error() << "\nwanted: " << c.want;
  }
}

// None of the four loops ends by itself, so each must get the budget guard that breaks out of it.
TEST(EffectCompile, EveryLoopSpendsThePointsBudget) {
  const std::string text = effect_returning(R"(
  var x = 0.0;
  loop { x += 1.0; }
  for (;;) { x += 1.0; }
  while true { x += 1.0; }
  loop { x += 1.0; continuing { x -= 1.0; } }
  return vec4<f32>(x);)");
  auto glsl = translate_effect(text);
  ASSERT_TRUE(glsl) << glsl.error();
  // Ties the test to the exact text of the guard; the group captures what one turn is charged.
  const std::regex guard(R"(fx_budget -= (\d+); if \(fx_budget < 0\) break;)");
  int guards = 0;
  for (auto it = std::sregex_iterator(glsl->begin(), glsl->end(), guard); it != std::sregex_iterator(); ++it) {
    ++guards;
    // Even a loop with a tiny or empty body must pay the least charge, or the budget would run
    // down too slowly to stop it.
    EXPECT_GE(std::stoi((*it)[1]), kLeastTurnCost);
  }
  // One guard for each loop: a `continuing` block must neither lose the guard nor add a second.
  EXPECT_EQ(guards, 4);
  EXPECT_NE(glsl->find("fx_budget = " + std::to_string(kLoopBudget) + ";"), std::string::npos);
  // The guards must also leave GLSL that the compiler accepts.
  EXPECT_TRUE(compile_effect(text));
}

}  // namespace
}  // namespace corvalith::ziroraraz::wgsl

namespace corvalith::ziroraraz::wgsl {
namespace {

TEST(EffectCompile, TheCompilersReportBecomesItsFirstLineWithoutErrorMarks) {
  // In the first case the two blank lines are skipped, the third is trimmed to "error: error:
  // missing name", and both marks are removed. In the second the mark stands inside the line, so
  // it stays.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"\n  \n error: error: missing name\nsecond line", "missing name"},
      {"  shader effect:3: error: 'x' : undeclared identifier \n1 error generated.\n",
       "shader effect:3: error: 'x' : undeclared identifier"},
      {"error: error: ", "error:"},  // trimmed first, so the last mark stays
      {"", "it doesn't compile"},
      {" \n\t\n", "it doesn't compile"},
  };
  for (const auto& [report, line] : cases) EXPECT_EQ(shader_error_line(report), line) << report;
}

}  // namespace
}  // namespace corvalith::ziroraraz::wgsl
