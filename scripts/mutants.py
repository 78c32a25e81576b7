#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Mutation testing of the core: small faults put into src/core on purpose,
each built and judged by the unit tests. A fault the tests miss is a fault
they would miss in real code.

  python3 scripts/mutants.py [--seed N] [--sites N] [--workers N] ...

Each run samples --sites mutants at random from every site the scan finds
in the core's Linux files (a new seed each run, printed; --seed repeats a
run), builds each mutant in one of --workers copies of the tree (under
build-mutants/), and runs the unit tests (CTest without the end-to-end
runs) as root and, when run as root, again as the user nobody
(scripts/ctest-as-user.sh). A mutant is caught when a test fails or times
out, survives when every test passes, and is "not compiled" when the build
refuses it (reported apart, not counted). Mutants no input can tell from
the original are listed in scripts/mutants-equivalent.txt with the reason,
and left out of the score.

Run by hand; standard library only.
"""
import argparse
import bisect
import os
import queue
import random
import re
import shutil
import signal
import subprocess
import sys
import threading
import time
from dataclasses import dataclass, field

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EQUIVALENTS = os.path.join(SOURCE, 'scripts', 'mutants-equivalent.txt')

# ---------------------------------------------------------------------------
# The scan: a lexer that knows enough C++ to pass over comments, literals and
# preprocessor lines, and to tell a template's angle brackets from a
# comparison.

PUNCTUATORS = sorted('''<=> <<= >>= ... ->* -> ++ -- << >> <= >= == != && ||
+= -= *= /= %= &= |= ^= :: .* ## { } [ ] ( ) ; : ? , . + - * / % ^ & | ~ !
= < > #'''.split(), key=len, reverse=True)
COMPARISONS = {'<', '<=', '>', '>=', '==', '!='}
# A comparison's mutants: its boundary moved, and its negation.
COMPARISON_MUTANTS = {
    '<': ['<=', '>='], '<=': ['<', '>'], '>': ['>=', '<='],
    '>=': ['>', '<'], '==': ['!='], '!=': ['=='],
}
# Where an operand of a comparison ends.
OPERAND_ENDS = {')', ';', ',', '&&', '||', '?', ':', ']', '}', '{',
                '=', '+=', '-=', '|=', '&='} | COMPARISONS
OPERAND_PARTS = {'.', '->', '::', '+', '-', '*', '/', '%'}
NOT_NUMBERS = {'nullptr', 'true', 'false', 'this', 'sizeof', 'new',
               'delete', 'static_cast', 'reinterpret_cast', 'const_cast'}
# Where a template argument list cannot reach: a '<' followed by one of these
# before its '>' is a comparison.
TEMPLATE_STOPS = {';', '{', '}', '&&', '||', '?', '=', '+=', '-=', '!',
                  'return', '<<', '|', '^'}
INTEGER = re.compile(r"(0[xX][0-9a-fA-F']+|\d[\d']*)[uUlLzZ]*$")


@dataclass
class Token:
    kind: str  # 'id', 'num', 'str', 'char', 'op'
    text: str
    start: int
    end: int
    template: bool = False  # a template's '<' or '>' ('>>': both)


def lex(text):
    """The tokens of a C++ source, without comments and preprocessor lines."""
    tokens = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if c == '\n':
            line_start = True
            i += 1
            continue
        if c in ' \t\r\f\v':
            i += 1
            continue
        if text.startswith('//', i):
            i = text.find('\n', i)
            i = n if i < 0 else i
            continue
        if text.startswith('/*', i):
            j = text.find('*/', i + 2)
            i = n if j < 0 else j + 2
            continue
        if c == '#' and line_start:
            while i < n and text[i] != '\n':
                if text.startswith('\\\n', i):
                    i += 1
                i += 1
            continue
        line_start = False
        m = re.compile(r'(u8|u|U|L)?R"([^(\s]*)\(').match(text, i)
        if m:
            close = ')' + m.group(2) + '"'
            j = text.find(close, m.end())
            j = n if j < 0 else j + len(close)
            tokens.append(Token('str', text[i:j], i, j))
            i = j
            continue
        m = re.compile(r'''(u8|u|U|L)?(["'])''').match(text, i)
        if m and (m.group(1) is None or not _ident_char(text, i - 1)):
            quote = m.group(2)
            j = m.end()
            while j < n and text[j] != quote and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            j += 1
            tokens.append(Token('str' if quote == '"' else 'char',
                                text[i:j], i, j))
            i = j
            continue
        if c.isalpha() or c == '_':
            j = i + 1
            while j < n and _ident_char(text, j):
                j += 1
            tokens.append(Token('id', text[i:j], i, j))
            i = j
            continue
        if c.isdigit() or (c == '.' and i + 1 < n and text[i + 1].isdigit()):
            j = i + 1
            while j < n and (text[j].isalnum() or text[j] in "_.'" or
                             (text[j] in '+-' and text[j - 1] in 'eEpP')):
                j += 1
            tokens.append(Token('num', text[i:j], i, j))
            i = j
            continue
        for p in PUNCTUATORS:
            if text.startswith(p, i):
                tokens.append(Token('op', p, i, i + len(p)))
                i += len(p)
                break
        else:
            tokens.append(Token('op', c, i, i + 1))
            i += 1
    mark_templates(tokens)
    return tokens


def _ident_char(text, i):
    return 0 <= i < len(text) and (text[i].isalnum() or text[i] == '_')


def mark_templates(tokens):
    """Marks the '<' and '>' that open and close template argument lists.

    A '<' after a name opens one when a matching '>' follows before anything
    an argument list cannot hold (a ';', a '&&', a paren closed that the list
    did not open); 'template <' and 'operator<' always do.
    """
    for i, token in enumerate(tokens):
        if token.text != '<' or token.template:
            continue
        before = tokens[i - 1] if i else None
        if before is None:
            continue
        if before.text in ('template', 'operator'):
            closing = _closing_angle(tokens, i, stop=False)
        elif before.kind == 'id':
            closing = _closing_angle(tokens, i, stop=True)
        else:
            continue
        if closing is not None:
            token.template = True
            for k in closing:
                tokens[k].template = True


def _closing_angle(tokens, i, stop):
    """The tokens that close the list opened at tokens[i], or None."""
    depth = 1
    brackets = []
    opened = []
    for k in range(i + 1, len(tokens)):
        text = tokens[k].text
        if text in '([{' and len(text) == 1:
            brackets.append(text)
        elif text in ')]}' and len(text) == 1:
            if not brackets:
                return None
            brackets.pop()
        elif brackets:
            continue
        elif stop and text in TEMPLATE_STOPS:
            return None
        elif text == '<' and k > 0 and tokens[k - 1].kind == 'id':
            depth += 1
            opened.append(k)
        elif text in ('>', '>>'):
            depth -= len(text)
            opened.append(k)
            if depth <= 0:
                return opened
    return None


# ---------------------------------------------------------------------------
# The sites: every place one operator can be changed.

@dataclass
class Mutant:
    file: str  # relative to the source tree
    start: int
    end: int
    replacement: str
    kind: str
    change: str  # e.g. "> -> >=", the way the equivalents file names it
    line: int = 0
    occurrence: int = 1  # among the same original text on its line
    line_text: str = ''
    previous_line: str = ''  # the line above, for sites whose line recurs
    mutated_line: str = ''
    outcome: str = ''
    detail: str = ''
    original: str = field(default='', repr=False)


def in_parens_of(tokens, i, names):
    """Whether tokens[i] lies inside the parens of a call to one of names."""
    depth = 0
    for k in range(i - 1, -1, -1):
        text = tokens[k].text
        if text == ')':
            depth += 1
        elif text == '(':
            if depth == 0 and k > 0 and tokens[k - 1].text in names:
                return True
            depth = max(depth - 1, 0)
        elif text in (';', '{', '}') and depth == 0:
            return False
    return False


def operand_after(tokens, i, text):
    """The right operand of the comparison tokens[i] as (first, last) token
    indexes, when it is plain arithmetic on one line; else None."""
    k = i + 1
    if k < len(tokens) and tokens[k].text == '-':
        k += 1
    first = k
    depth = 0
    while k < len(tokens):
        t = tokens[k]
        if depth == 0 and t.text in OPERAND_ENDS and not t.template:
            break
        if t.text in ('(', '['):
            depth += 1
        elif t.text in (')', ']'):
            depth -= 1
            if depth < 0:
                break
        elif t.kind in ('str',) or t.text in NOT_NUMBERS or t.template:
            return None
        elif t.kind == 'op' and t.text not in OPERAND_PARTS and depth == 0:
            return None
        if (t.kind == 'id' and re.match(r'T[A-Z]', t.text) and
                k + 1 < len(tokens) and tokens[k + 1].text == '::'):
            return None  # an enumerator, not a number
        k += 1
    last = k - 1
    if last < first or depth != 0:
        return None
    if text.count('\n', tokens[i].start, tokens[last].end):
        return None
    return first, last


def literal_before(tokens, i):
    """The integer literal that is the whole left operand of tokens[i]."""
    if i < 2 or tokens[i - 1].kind not in ('num', 'char'):
        return None
    if tokens[i - 1].kind == 'num' and not INTEGER.match(tokens[i - 1].text):
        return None
    k = i - 2
    if tokens[k].text == '-' and k > 0:
        k -= 1
    if tokens[k].text in ('(', '&&', '||', ',', '?', 'return', '=', ';'):
        return i - 1
    return None


def is_rvalue_reference(tokens, i):
    before = tokens[i - 1] if i else None
    return before is not None and (before.text in ('auto', 'const') or
                                   before.template)


def string_names(text):
    """The names the file declares as strings."""
    return set(re.findall(r'\bstring\s*&?\s*(\w+)', text))


def statement_has_text(tokens, i, strings):
    """Whether the statement around tokens[i] adds text to a string (which
    -= cannot take): a string's name, a literal or a char left of ';'."""
    k = i
    while k > 0 and tokens[k - 1].text not in (';', '{', '}'):
        k -= 1
    while k < len(tokens) and tokens[k].text != ';':
        t = tokens[k]
        if (t.kind in ('str', 'char') or t.text in strings or
                t.text in ('to_string', 'char')):
            return True
        k += 1
    return False


def sites_in(path, rel):
    with open(path, encoding='utf-8') as f:
        text = f.read()
    tokens = lex(text)
    strings = string_names(text)
    found = []

    def add(start, end, replacement, kind, change):
        found.append(Mutant(rel, start, end, replacement, kind, change))

    for i, t in enumerate(tokens):
        if t.kind == 'str' or in_parens_of(tokens, i, {'static_assert'}):
            continue
        before = tokens[i - 1].text if i else ''
        if before == 'operator':
            continue
        if t.text in COMPARISONS and not t.template:
            for new in COMPARISON_MUTANTS[t.text]:
                add(t.start, t.end, new, 'comparison', f'{t.text} -> {new}')
            span = operand_after(tokens, i, text)
            # An equality's bound: a number it is compared with, not an
            # enumerator, an error code or an end iterator.
            if span and t.text in ('==', '!=') and (
                    span[0] != span[1] or
                    tokens[span[0]].kind not in ('num', 'char')):
                span = None
            if span:
                a, b = tokens[span[0]].start, tokens[span[1]].end
                operand = text[a:b]
                for sign in ('+', '-'):
                    add(b, b, f' {sign} 1', 'bound',
                        f'{operand} -> {operand} {sign} 1')
            left = literal_before(tokens, i)
            if left is not None:
                lit = tokens[left]
                for sign in ('+', '-'):
                    add(lit.end, lit.end, f' {sign} 1', 'bound',
                        f'{lit.text} -> {lit.text} {sign} 1')
        elif t.text in ('&&', '||'):
            if t.text == '&&' and is_rvalue_reference(tokens, i):
                continue
            new = '||' if t.text == '&&' else '&&'
            add(t.start, t.end, new, 'boolean', f'{t.text} -> {new}')
        elif t.text == '!':
            add(t.start, t.end, '', 'boolean', '! -> (none)')
        elif t.text in ('true', 'false'):
            new = 'false' if t.text == 'true' else 'true'
            kind = 'return' if before == 'return' else 'boolean'
            add(t.start, t.end, new, kind, f'{t.text} -> {new}')
        elif t.text in ('++', '--'):
            new = '--' if t.text == '++' else '++'
            add(t.start, t.end, new, 'increment', f'{t.text} -> {new}')
        elif t.text in ('+=', '-='):
            if statement_has_text(tokens, i, strings):
                continue
            new = '-=' if t.text == '+=' else '+='
            add(t.start, t.end, new, 'increment', f'{t.text} -> {new}')
    describe(found, text)
    return found


def describe(mutants, text):
    """Gives each mutant its line, its line's text before and after, and
    which of its line's same-looking sites it is."""
    starts = [0] + [m.end() for m in re.finditer('\n', text)]
    seen = {}
    for m in sorted(mutants, key=lambda m: (m.start, m.change)):
        number = bisect.bisect_right(starts, m.start)
        begin = starts[number - 1]
        end = text.find('\n', begin)
        end = len(text) if end < 0 else end
        m.line = number
        m.line_text = text[begin:end]
        above = starts[number - 2] if number > 1 else 0
        m.previous_line = text[above:begin].rstrip('\n') if number > 1 else ''
        m.mutated_line = (text[begin:m.start] + m.replacement +
                          text[m.end:end])
        key = (number, m.change)
        seen[key] = seen.get(key, 0) + 1
        m.occurrence = seen[key]


def core_files(root):
    for folder, _, names in os.walk(os.path.join(root, 'src', 'core')):
        for name in sorted(names):
            if not name.endswith(('.cpp', '.h')):
                continue
            if re.search(r'_windows\.(cpp|h)$', name):
                continue
            path = os.path.join(folder, name)
            yield path, os.path.relpath(path, root)


def all_sites(root):
    sites = []
    for path, rel in sorted(core_files(root), key=lambda p: p[1]):
        sites.extend(sites_in(path, rel))
    return sites


# ---------------------------------------------------------------------------
# The equivalents: mutants no input can tell from the original. Records of
# "file:", "line:" (the line's text), optionally "before:" (the line above,
# where the line's text recurs in the file), "change:", optionally
# "occurrence:" (which of the line's same changes), and "why:", separated by
# blank lines.

def squeeze(text):
    return ' '.join(text.split())


def read_equivalents(path):
    records, current = [], {}
    if not os.path.exists(path):
        return records
    with open(path, encoding='utf-8') as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip('\n')
            if line.startswith('#'):
                continue
            if not line.strip():
                if current:
                    records.append(current)
                current = {}
                continue
            key, sep, value = line.partition(':')
            if not sep or key not in ('file', 'line', 'before', 'change',
                                      'occurrence', 'why'):
                sys.exit(f'{path}:{number}: expected "file:", "line:", '
                         f'"before:", "change:", "occurrence:" or "why:"')
            current.setdefault('at', number)
            current[key] = value.strip()
    if current:
        records.append(current)
    for r in records:
        missing = {'file', 'line', 'change', 'why'} - r.keys()
        if missing:
            sys.exit(f'{path}:{r["at"]}: the record lacks '
                     + ', '.join(sorted(missing)))
    return records


def equivalence_of(mutant, records):
    for r in records:
        if (r['file'] == mutant.file and
                squeeze(r['line']) == squeeze(mutant.line_text) and
                squeeze(r['change']) == squeeze(mutant.change) and
                int(r.get('occurrence', '1')) == mutant.occurrence and
                ('before' not in r or
                 squeeze(r['before']) == squeeze(mutant.previous_line))):
            return r
    return None


# ---------------------------------------------------------------------------
# The runs: one worker per copy of the tree, each with its own build.

def tree_files(root):
    out = subprocess.run(
        ['git', 'ls-files', '-z', '--cached', '--others',
         '--exclude-standard'], cwd=root, check=True,
        stdout=subprocess.PIPE).stdout
    return [p for p in out.decode().split('\0') if p]


def sync_tree(root, copy):
    """Copies the tree's files into copy, only those that differ, so that
    the copy's build stays incremental."""
    for rel in tree_files(root):
        source = os.path.join(root, rel)
        if not os.path.isfile(source) or os.path.islink(source):
            continue
        target = os.path.join(copy, rel)
        with open(source, 'rb') as f:
            data = f.read()
        if os.path.exists(target):
            with open(target, 'rb') as f:
                if f.read() == data:
                    continue
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(source, target)
        os.utime(target)


RUNNING = set()  # the process groups started, for an interrupted run
RUNNING_LOCK = threading.Lock()


def run(command, cwd, timeout, env=None):
    """Runs command in a process group of its own, so that a timeout ends
    everything it started; returns (exit status or 'timeout', output)."""
    process = subprocess.Popen(command, cwd=cwd, env=env,
                               stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT,
                               start_new_session=True)
    with RUNNING_LOCK:
        RUNNING.add(process.pid)
    try:
        output, _ = process.communicate(timeout=timeout)
        return process.returncode, output.decode(errors='replace')
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        output, _ = process.communicate()
        return 'timeout', output.decode(errors='replace')
    finally:
        with RUNNING_LOCK:
            RUNNING.discard(process.pid)


def stop_running():
    """Ends the builds and tests still running (an interrupted run); the
    next run puts the trees' mutated files back when it copies the tree."""
    with RUNNING_LOCK:
        for group in RUNNING:
            try:
                os.killpg(group, signal.SIGKILL)
            except ProcessLookupError:
                pass


def failed_tests(output):
    names = re.findall(r'^\s*\d+ - (\S+) \(', output, re.M)
    return ', '.join(names) if names else 'the test run'


class Worker:
    def __init__(self, number, options):
        self.home = os.path.join(options.work, str(number))
        self.tree = os.path.join(self.home, 'tree')
        self.build = os.path.join(self.home, 'build')
        self.options = options

    def prepare(self):
        os.makedirs(self.tree, exist_ok=True)
        sync_tree(SOURCE, self.tree)
        if not os.path.exists(os.path.join(self.build, 'CMakeCache.txt')):
            generator = ['-G', 'Ninja'] if shutil.which('ninja') else []
            status, output = run(['cmake', '-S', self.tree, '-B', self.build,
                                  '-DMM9_WERROR=ON'] + generator,
                                 self.home, 600)
            if status != 0:
                raise RuntimeError(f'configure failed in {self.build}:\n'
                                   + output[-3000:])
        status, output = self.build_tree()
        if status != 0:
            raise RuntimeError(f'the unmutated tree does not build in '
                               f'{self.build}:\n{output[-3000:]}')
        verdict, detail = self.judge()
        if verdict != 'passed':
            raise RuntimeError(f'the unmutated tree fails its tests in '
                               f'{self.build} ({detail})')

    def build_tree(self):
        return run(['cmake', '--build', self.build,
                    '-j', str(self.options.jobs)], self.home,
                   self.options.build_timeout)

    def ctest_arguments(self):
        return ['--output-on-failure', '-E', self.options.exclude,
                '-j', str(self.options.jobs),
                '--timeout', str(self.options.test_timeout)]

    def judge(self):
        """Runs the tests as root and as nobody: ('passed' | 'failed' |
        'timeout', detail)."""
        env = dict(os.environ, QT_QPA_PLATFORM='offscreen')
        whole = self.options.test_timeout * 4
        status, output = run(['ctest'] + self.ctest_arguments(), self.build,
                             whole, env)
        if status == 'timeout':
            return 'timeout', 'the test run as ' + user_name()
        if status != 0:
            return 'failed', failed_tests(output) + ' as ' + user_name()
        if os.geteuid() != 0:
            return 'passed', ''
        status, output = run(['bash', os.path.join(self.tree, 'scripts',
                                                   'ctest-as-user.sh'),
                              self.build, 'nobody'] + self.ctest_arguments(),
                             self.build, whole, env)
        if status == 'timeout':
            return 'timeout', 'the test run as nobody'
        if status != 0:
            return 'failed', failed_tests(output) + ' as nobody'
        return 'passed', ''

    def try_mutant(self, mutant):
        path = os.path.join(self.tree, mutant.file)
        with open(path, encoding='utf-8') as f:
            original = f.read()
        mutated = (original[:mutant.start] + mutant.replacement +
                   original[mutant.end:])
        try:
            write(path, mutated)
            status, output = self.build_tree()
            if status != 0:
                mutant.outcome = 'not compiled'
                errors = [line for line in output.splitlines()
                          if 'error:' in line]
                mutant.detail = errors[0].strip() if errors else str(status)
                return
            verdict, detail = self.judge()
            mutant.outcome = 'survived' if verdict == 'passed' else 'caught'
            if verdict == 'timeout':
                detail = 'timed out: ' + detail
            mutant.detail = detail
        finally:
            write(path, original)


def write(path, text):
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)
    os.utime(path)


def user_name():
    return 'root' if os.geteuid() == 0 else 'this user'


def on_every_worker(job, workers):
    """Runs job(worker) for each worker at once, each in a thread of its
    own, and returns when all have ended."""
    threads = [threading.Thread(target=job, args=(w,), daemon=True)
               for w in workers]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


def run_mutants(mutants, options):
    workers = [Worker(n, options) for n in range(options.workers)]
    failures = []

    def prepare(worker):
        try:
            worker.prepare()
        except RuntimeError as error:
            failures.append(str(error))

    on_every_worker(prepare, workers)
    if failures:
        sys.exit('\n'.join(failures))
    print(f'{len(workers)} trees built and green; judging '
          f'{len(mutants)} mutants', flush=True)
    todo = queue.Queue()
    for m in mutants:
        todo.put(m)
    lock = threading.Lock()
    done = [0]

    def work(worker):
        while True:
            try:
                mutant = todo.get_nowait()
            except queue.Empty:
                return
            worker.try_mutant(mutant)
            with lock:
                done[0] += 1
                print(f'[{done[0]}/{len(mutants)}] {mutant.outcome:12} '
                      f'{mutant.file}:{mutant.line} {mutant.change}'
                      + (f' ({mutant.detail})' if mutant.detail else ''),
                      flush=True)

    on_every_worker(work, workers)


# ---------------------------------------------------------------------------

def parse_arguments():
    parser = argparse.ArgumentParser(
        description='Mutation testing of src/core by the unit tests.')
    parser.add_argument('--seed', type=int,
                        help='the sample\'s seed (default: a new one)')
    parser.add_argument('--sites', type=int, default=100,
                        help='how many mutants to sample (default 100)')
    parser.add_argument('--only', metavar='FILE[:LINE]', action='append',
                        help='every mutant at this file or line instead of '
                        'a sample (repeatable)')
    parser.add_argument('--survivors', metavar='LOG',
                        help='the survivors a run printed to LOG, again '
                        'instead of a sample (after mending the tests)')
    parser.add_argument('--list', action='store_true',
                        help='print the sampled mutants without running')
    parser.add_argument('--workers', type=int, default=4,
                        help='trees built and tested at once (default 4)')
    parser.add_argument('--jobs', type=int, default=2,
                        help='build and test jobs per tree (default 2)')
    parser.add_argument('--work', default=os.path.join(SOURCE,
                                                       'build-mutants'),
                        help='where the trees and builds go (default '
                        'build-mutants/; kept for the next run)')
    parser.add_argument('--exclude', default='^e2e_',
                        help='CTest -E regex of tests not run '
                        '(default: the end-to-end runs, ^e2e_)')
    parser.add_argument('--test-timeout', type=int, default=120,
                        help='seconds one test may take (default 120)')
    parser.add_argument('--build-timeout', type=int, default=1800,
                        help='seconds one build may take (default 1800)')
    return parser.parse_args()


SURVIVOR = re.compile(r'^--- (\S+):(\d+) \((\w+): (.*)\)$')


def survivors_in(log):
    with open(log, encoding='utf-8') as f:
        return {(m.group(1), int(m.group(2)), m.group(4))
                for m in map(SURVIVOR.match, f) if m}


def choose(sites, options):
    if options.survivors:
        wanted = survivors_in(options.survivors)
        return [m for m in sites if (m.file, m.line, m.change) in wanted]
    if options.only:
        def wanted(m):
            return any(m.file == o or f'{m.file}:{m.line}' == o
                       for o in options.only)
        return [m for m in sites if wanted(m)]
    rng = random.Random(options.seed)
    sample = rng.sample(sites, min(options.sites, len(sites)))
    return sorted(sample, key=lambda m: (m.file, m.start, m.change))


def report(mutants, records, options, elapsed):
    count = {k: sum(m.outcome == k for m in mutants)
             for k in ('caught', 'survived', 'equivalent', 'not compiled')}
    judged = count['caught'] + count['survived']
    print()
    chosen = ('chosen by name' if options.only or options.survivors
              else f'seed {options.seed}')
    print(f'{chosen}: {len(mutants)} sites, '
          f'{count["caught"]} caught, {count["survived"]} survived, '
          f'{count["equivalent"]} equivalent, '
          f'{count["not compiled"]} not compiled '
          f'({elapsed / 60:.1f} minutes)')
    if judged:
        print(f'score: {count["caught"]}/{judged} = '
              f'{100 * count["caught"] / judged:.1f}% of the mutants that '
              f'built and are not equivalent were caught')
    for m in mutants:
        if m.outcome == 'equivalent':
            print(f'equivalent: {m.file}:{m.line} {m.change}: {m.detail}')
    survivors = [m for m in mutants if m.outcome == 'survived']
    if survivors:
        print('\nsurvivors:')
    for m in survivors:
        print(f'--- {m.file}:{m.line} ({m.kind}: {m.change})')
        print(f'-{m.line_text}')
        print(f'+{m.mutated_line}')
    every = all_sites(SOURCE)
    stale = [r for r in records
             if not any(equivalence_of(m, [r]) for m in every)]
    for r in stale:
        print(f'{EQUIVALENTS}:{r["at"]}: no such site any more (the line '
              f'or the change moved on): mend or remove the record')


def main():
    options = parse_arguments()
    if options.seed is None:
        options.seed = random.SystemRandom().randrange(1, 2 ** 31)
    sites = all_sites(SOURCE)
    records = read_equivalents(EQUIVALENTS)
    mutants = choose(sites, options)
    if options.only or options.survivors:
        print(f'{len(mutants)} of {len(sites)} sites, chosen by name',
              flush=True)
    else:
        print(f'seed {options.seed} (--seed {options.seed} repeats this '
              f'run): {len(mutants)} of {len(sites)} sites', flush=True)
    for m in mutants:
        record = equivalence_of(m, records)
        if record:
            m.outcome, m.detail = 'equivalent', record['why']
    if options.list:
        for m in mutants:
            print(f'{m.file}:{m.line} {m.kind}: {m.change}'
                  + (f' [occurrence {m.occurrence}]' if m.occurrence > 1
                     else '') + (' [equivalent]' if m.outcome else ''))
            print(f'  -{m.line_text.strip()}')
            print(f'  +{m.mutated_line.strip()}')
        return
    began = time.monotonic()
    try:
        run_mutants([m for m in mutants if not m.outcome], options)
    except KeyboardInterrupt:
        stop_running()
        sys.exit('interrupted')
    report(mutants, records, options, time.monotonic() - began)


if __name__ == '__main__':
    main()
