/*
 * Translates WGSL statements into GLSL lines. statement() dispatches on the kind and hands
 * one-line kinds to simple(), whose text also serves as a for loop's init and update. Nested
 * constructs lean on stacks that must be pushed and popped in pairs: scopes_ for names,
 * breakables_ for what a break or continue leaves, frames_ and loop_ids_ for counting the work
 * inside loops. Every loop runs guard() before its body is translated and end_guard() after it,
 * which files the loop's counts in weights_. falls_through() and breaks_out() only inspect the
 * tree and emit nothing.
 */
#include "ziroraraz/gpu/wgsl/wgsl_translator.hpp"

namespace corvalith::ziroraraz::wgsl {

// The names declared in the block go with its scope; writing the braces is the caller's job.
void Translator::block(const Block& b) {
  scopes_.emplace_back();
  for (const StmtPtr& s : b) statement(*s);
  scopes_.pop_back();
}

// Returns the GLSL declaration without its semicolon, so that a for head can use it too. An empty
// string means there is nothing to emit.
std::string Translator::declaration(const Stmt& s) {
  if (s.kind == Stmt::Kind::Const) {
    Val v = const_value(s.type, *s.value, s.pos);
    // A constant of a concrete type becomes a GLSL const; later uses write its name, while the
    // local keeps the folded value.
    if (!is_abstract(v.type)) {
      const std::string name = mangle(s.name);
      const std::string text = "const " + glsl_base(v.type) + " " + name + glsl_array_suffix(v.type) + " = " + v.code;
      v.code = name;
      v.parts.clear();
      add_local(s.name, s.pos, Local{Local::Kind::Const, v});
      return text;
    }
    // An abstract constant emits nothing, and each use prints it in the type wanted there: after
    // `const a = 3;` an f32 use gets 3.0 and an i32 use gets 3.
    add_local(s.name, s.pos, Local{Local::Kind::Const, v});
    return "";
  }
  Type t;
  std::string init;
  if (s.value) {
    const Val v = expr(*s.value);
    if (s.type) {
      t = resolve(*s.type);
      init = as(v, t, s.value->pos);
    } else {
      t = concrete(v.type);
      if (!t.is_numeric_or_bool() && t.kind != Type::Kind::Matrix && t.kind != Type::Kind::Array) {
        fail(s.value->pos, "a " + std::string(s.kind == Stmt::Kind::Let ? "let" : "var") + " can't hold " + wgsl_name(t));
      }
      init = as(v, t, s.value->pos);
    }
  } else {
    t = resolve(*s.type);
    // WGSL starts a var at zero, while a GLSL local without an initializer is undefined, so the
    // zero is written out.
    init = zero(t);
  }
  if (t.kind == Type::Kind::Void) fail(s.pos, "the value is nothing");
  const std::string name = mangle(s.name);
  // Added only after the initializer is translated, so in `var x = x + 1;` the x on the right is
  // the outer one.
  add_local(s.name, s.pos, Local{s.kind == Stmt::Kind::Let ? Local::Kind::Let : Local::Kind::Var, Val{t, name}});
  return glsl_base(t) + " " + name + glsl_array_suffix(t) + " = " + init;
}

std::string Translator::simple(const Stmt& s) {
  switch (s.kind) {
    case Stmt::Kind::Let:
    case Stmt::Kind::Var:
    case Stmt::Kind::Const: return declaration(s);
    case Stmt::Kind::Phony: return expr(*s.value).code;
    case Stmt::Kind::Call: {
      const Expr& e = *s.value;
      // A bare call is taken only for a name in fns_ that no local hides.
      if (!fns_.contains(e.text) || find_local(e.text)) {
        fail(e.pos, "the result of " + e.text + " isn't used");
      }
      return expr(e).code;
    }
    case Stmt::Kind::Increment:
    case Stmt::Kind::Decrement: {
      const Val t = expr(*s.target);
      if (!t.lvalue) fail(s.pos, "only a var can change");
      if (!t.type.is_scalar() || (t.type.scalar != Scalar::I32 && t.type.scalar != Scalar::U32)) {
        fail(s.pos, "'++' and '--' take i32 or u32 variables");
      }
      return t.code + (s.kind == Stmt::Kind::Increment ? "++" : "--");
    }
    case Stmt::Kind::Assign: {
      const Val t = expr(*s.target);
      if (!t.lvalue) fail(s.target->pos, "only a var can change");
      if (t.swizzle) fail(s.target->pos, "assign the components one at a time");
      if (s.name == "=") return t.code + " = " + as(expr(*s.value), t.type, s.value->pos);
      // a op= b is a = a op b, with the result of a's type.
      Expr combined;
      combined.kind = Expr::Kind::Binary;
      combined.pos = s.pos;
      // Dropping the last character turns `+=` into `+` and `<<=` into `<<`, so binary() can check
      // and print it like a written-out operation.
      combined.text = s.name.substr(0, s.name.size() - 1);
      auto target_copy = std::make_unique<Expr>(clone(*s.target));
      auto value_copy = std::make_unique<Expr>(clone(*s.value));
      combined.args.push_back(std::move(target_copy));
      combined.args.push_back(std::move(value_copy));
      const Val r = binary(combined);
      // With s an f32 and v a vec3f, `s *= v` yields a vec3f and is refused here.
      if (!same_type(r.type, t.type)) fail(s.pos, "'" + s.name + "' would change the variable's type");
      return t.code + " = " + r.code;
    }
    default: fail(s.pos, "unexpected statement");
  }
}

// A deep copy, because args own their nodes: the combined expression needs operands of its own
// while the statement keeps the originals.
Expr Translator::clone(const Expr& e) {
  Expr c;
  c.kind = e.kind;
  c.pos = e.pos;
  c.text = e.text;
  c.type = e.type;
  for (const auto& a : e.args) c.args.push_back(std::make_unique<Expr>(clone(*a)));
  return c;
}

void Translator::condition(const Expr& e, std::string& code) {
  const Val c = expr(e);
  if (!same_type(c.type, boolean())) fail(e.pos, "the condition must be a bool, not " + wgsl_name(c.type));
  code = c.code;
}

// Opens the count for a loop and returns its guard, such as `fx_budget -= @W3@; if (fx_budget < 0)
// break;` for id 3. The weight depends on a body not yet translated, so a token with the id holds
// its place. The text must land directly in the loop, since inside a switch or an inner do-while
// its break would end only that.
std::string Translator::guard() {
  const int id = next_loop_++;
  frames_.emplace_back();
  loop_ids_.push_back(id);
  return "fx_budget -= @W" + std::to_string(id) + "@; if (fx_budget < 0) break;";
}

// Closes the innermost guard(). The loop's counts are added to the enclosing frame, so one must
// always lie below: an inner loop of 4 nodes takes an outer frame of 10 to 14. The finished frame
// is moved into weights_ last, once its counts have been read.
void Translator::end_guard() {
  LoopFrame done = std::move(frames_.back());
  frames_.pop_back();
  frames_.back().nodes += done.nodes;
  for (const auto& [k, v] : done.calls) frames_.back().calls[k] += v;
  weights_.push_back(LoopWeight{current_fn_, loop_ids_.back(), std::move(done)});
  loop_ids_.pop_back();
}

void Translator::statement(const Stmt& s) {
  switch (s.kind) {
    case Stmt::Kind::Block:
      line("{");
      ++indent_;
      block(s.body);
      --indent_;
      line("}");
      return;
    case Stmt::Kind::If: {
      std::string c;
      condition(*s.value, c);
      line("if (" + c + ") {");
      ++indent_;
      block(s.body);
      --indent_;
      if (!s.otherwise.empty()) {
        line("} else {");
        ++indent_;
        block(s.otherwise);
        --indent_;
      }
      line("}");
      return;
    }
    case Stmt::Kind::Switch: return switch_statement(s);
    case Stmt::Kind::For: {
      // This scope keeps the init's variable visible to the condition, the update and the body.
      scopes_.emplace_back();
      const std::string init = s.init ? simple(*s.init) : "";
      std::string c = "true";
      if (s.value) condition(*s.value, c);
      // The update runs at each turn's end: it counts with the loop's turn.
      const std::string g = guard();
      const std::string update = s.update ? simple(*s.update) : "";
      guarded_loop("for (" + init + "; " + c + "; " + update + ") {", g, s.body);
      scopes_.pop_back();
      return;
    }
    case Stmt::Kind::While: {
      std::string c;
      condition(*s.value, c);
      const std::string g = guard();
      guarded_loop("while (" + c + ") {", g, s.body);
      return;
    }
    case Stmt::Kind::Loop: return loop_statement(s);
    case Stmt::Kind::Break: {
      if (breakables_.empty()) fail(s.pos, "'break' outside a loop or switch");
      const Breakable& b = breakables_.back();
      // In a wrapped loop a break leaves only the inner do-while, so the flag is raised first and
      // tested after it. Entries for a switch are never wrapped and get a plain break.
      line(b.wrapped ? "{ " + b.break_flag + " = true; break; }" : "break;");
      return;
    }
    case Stmt::Kind::Continue: {
      const Breakable* loop = nullptr;
      bool through_switch = false;
      // Looks outwards for the nearest loop and notes whether a switch lies in between.
      for (auto it = breakables_.rbegin(); it != breakables_.rend(); ++it) {
        if (it->is_loop) {
          loop = &*it;
          break;
        }
        through_switch = true;
      }
      if (loop == nullptr) fail(s.pos, "'continue' outside a loop");
      if (in_continuing_) fail(s.pos, "'continue' can't be in a continuing block");
      // A wrapped loop writes continue as a break out of its do-while; inside a switch, that break
      // would end just the switch.
      if (loop->wrapped && through_switch) fail(s.pos, "'continue' inside a switch isn't taken in a loop with a continuing block");
      line(loop->wrapped ? "break;" : "continue;");
      return;
    }
    case Stmt::Kind::BreakIf: fail(s.pos, "'break if' belongs at the end of a continuing block");
    case Stmt::Kind::Return: {
      if (in_continuing_) fail(s.pos, "'return' can't be in a continuing block");
      const Type& r = fns_[current_fn_].result;
      if (!s.value) {
        if (r.kind != Type::Kind::Void) fail(s.pos, "'" + current_fn_ + "' must return " + wgsl_name(r));
        line("return;");
        return;
      }
      if (r.kind == Type::Kind::Void) fail(s.pos, "'" + current_fn_ + "' returns nothing");
      line("return " + as(expr(*s.value), r, s.value->pos) + ";");
      return;
    }
    case Stmt::Kind::Discard: line("discard;"); return;
    default: {
      const std::string text = simple(s);
      // The text is empty for an abstract constant, which lives only in the scope.
      if (!text.empty()) line(text + ";");
      return;
    }
  }
}

void Translator::switch_statement(const Stmt& s) {
  const Val v = expr(*s.value);
  if (!v.type.is_scalar() || !is_int_scalar(v.type.scalar)) fail(s.value->pos, "a switch takes an i32 or u32");
  Type t = concrete(v.type);
  // An abstract switch value takes its type from the cases: `switch (3)` with `case 1u` is written
  // `switch (3u)`. If no case has a concrete type, the value's own concrete type stays.
  for (const SwitchCase& c : s.cases) {
    for (const auto& sel : c.selectors) {
      const Val sv = expr(*sel);
      if (sv.type.scalar == Scalar::U32 || sv.type.scalar == Scalar::I32) {
        if (is_abstract(v.type)) t = sv.type;
      }
    }
  }
  line("switch (" + as(v, t, s.value->pos) + ") {");
  // A double holds every i32 and u32 exactly, so equal entries mean equal case values.
  std::set<double> seen;
  int defaults = 0;
  for (const SwitchCase& c : s.cases) {
    std::string labels;
    for (const auto& sel : c.selectors) {
      const Val sv = expr(*sel);
      if (!sv.is_const || !sv.value) fail(sel->pos, "a case must be a constant");
      if (!converts(sv.type, t)) fail(sel->pos, "the case's type differs from the switch's");
      if (!seen.insert((*sv.value)[0]).second) fail(sel->pos, "the case is taken twice");
      // Selectors of one case share its body: `case 1, 2` in a u32 switch gives `case 1u: case 2u:
      // {`.
      labels += "case " + literal((*sv.value)[0], t.scalar, sel->pos) + ": ";
    }
    if (c.has_default) {
      ++defaults;
      labels += "default: ";
    }
    line(labels + "{");
    ++indent_;
    breakables_.push_back(Breakable{false, false, ""});
    block(c.body);
    breakables_.pop_back();
    --indent_;
    // A WGSL case doesn't run on into the next one but a GLSL case does, hence the break after
    // each body.
    line("} break;");
  }
  if (defaults != 1) fail(s.pos, "a switch needs one default case");
  line("}");
}

// A loop whose head is `head`: the budget guard `g` first in each turn, then the body.
void Translator::guarded_loop(const std::string& head, const std::string& g, const Block& body) {
  line(head);
  ++indent_;
  // Coming first, the guard can't be skipped by a continue in the body.
  line(g);
  breakables_.push_back(Breakable{true, false, ""});
  block(body);
  breakables_.pop_back();
  // Pairs with the guard() that the caller ran to get g.
  end_guard();
  --indent_;
  line("}");
}

void Translator::loop_statement(const Stmt& s) {
  const std::string g = guard();
  if (s.continuing.empty()) {
    guarded_loop("while (true) {", g, s.body);
    return;
  }
  // The body runs in a do-while of its own: `continue` leaves it for the
  // continuing block, `break` raises a flag that leaves the loop after it.
  const std::string flag = "fx_break" + std::to_string(next_flag_++);
  line("while (true) {");
  ++indent_;
  // Written outside the do-while, so that the guard's break ends the whole loop.
  line(g);
  // Declared inside the while, so it is false again at the start of each turn.
  line("bool " + flag + " = false;");
  line("do {");
  ++indent_;
  breakables_.push_back(Breakable{true, true, flag});
  scopes_.emplace_back();
  for (const StmtPtr& st : s.body) statement(*st);
  breakables_.pop_back();
  --indent_;
  line("} while (false);");
  // Tested ahead of the continuing block, because a break skips that block while a continue, which
  // leaves the flag false, runs it.
  line("if (" + flag + ") break;");
  // The continuing block sees the body's declarations.
  in_continuing_ = true;
  breakables_.push_back(Breakable{false, false, ""});
  std::string carried = body_;
  (void)carried;
  for (const StmtPtr& st : s.continuing) {
    if (st->kind == Stmt::Kind::BreakIf) {
      std::string c;
      condition(*st->value, c);
      // This line is outside the do-while, so a plain break ends the loop.
      line("if (" + c + ") break;");
    } else if (st->kind == Stmt::Kind::Break) {
      fail(st->pos, "'break' in a continuing block is written 'break if'");
    } else {
      statement(*st);
    }
  }
  breakables_.pop_back();
  in_continuing_ = false;
  scopes_.pop_back();
  end_guard();
  --indent_;
  line("}");
}

// Whether the end of a block can be reached.
bool Translator::falls_through(const Block& b) {
  // One statement that can't be passed closes the whole block; an empty block falls through.
  for (const StmtPtr& s : b) {
    if (!falls_through(*s)) return false;
  }
  return true;
}

// Finds a break that belongs to the construct owning b. Nested loops and switches aren't searched,
// since a break in them ends only them.
bool Translator::breaks_out(const Block& b) {
  for (const StmtPtr& s : b) {
    switch (s->kind) {
      case Stmt::Kind::Break: return true;
      case Stmt::Kind::Block: if (breaks_out(s->body)) return true; break;
      case Stmt::Kind::If: if (breaks_out(s->body) || breaks_out(s->otherwise)) return true; break;
      default: break;
    }
  }
  return false;
}

// Judges by structure, never by a condition's value. Kinds not listed, while among them, count as
// passable.
bool Translator::falls_through(const Stmt& s) {
  switch (s.kind) {
    case Stmt::Kind::Return:
    case Stmt::Kind::Discard: return false;
    case Stmt::Kind::Block: return falls_through(s.body);
    case Stmt::Kind::If: return s.otherwise.empty() || falls_through(s.body) || falls_through(s.otherwise);
    case Stmt::Kind::Switch:
      // With exactly one default required, some case always runs, so the end is reached only
      // through a case that falls through or breaks.
      for (const SwitchCase& c : s.cases) {
        if (falls_through(c.body) || breaks_out(c.body)) return true;
      }
      return false;
    case Stmt::Kind::Loop: {
      if (breaks_out(s.body)) return true;
      for (const StmtPtr& c : s.continuing) {
        if (c->kind == Stmt::Kind::BreakIf) return true;
      }
      // The budget guard may end any loop: the GLSL side returns after it anyway.
      return false;
    }
    // Without a condition, only a break in the body lets a for end normally.
    case Stmt::Kind::For: return s.value != nullptr || breaks_out(s.body);
    default: return true;
  }
}

}  // namespace corvalith::ziroraraz::wgsl
