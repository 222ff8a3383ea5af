#!/usr/bin/env python3
"""Bounded fuzz run over both servlets of a travo-server binary.

Starts the server on a fresh demo database, signs in, and for --seconds sends mutated window
statements, mutated query bodies, mutated business posts and plain garbage from a few threads.
Fails (exit 1) on any 5xx, any request without an answer, any answer slower than --limit, or
a server that no longer answers a plain query at the end. Only the standard library is used.

    fuzz_servlets.py --server build/bin/travo-server --seconds 180
"""
import argparse
import collections
import glob
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..', '..'))
PASSWORD = 'Fuzz-pass-1'

WORDS = ['SELECT', 'FROM', 'WHERE', 'AND', 'OR', 'NOT', 'IN', 'LIKE', 'IS', 'NULL', 'ORDER BY',
         'DESC', 'DISTINCT', '(+)', 'ROWNUM', 'NVL(', 'DECODE(', 'CAST(', 'TO_DATE(', 'COUNT(*)',
         'UNION', 'GROUP BY', 'JOIN', ';', ',', '(', ')', "'", '"', '||', '*', '/', '-', '+',
         'DUAL', 'SYS_ACCOUNT', 'sqlite_master', 'PRAGMA', 'DELETE', 'load_extension(',
         '1e999999', '9' * 400, "'%'", '\u0000', '\u00e9', '\U0001F600', '\\', 'A$B', 'KEY']
PARAM_NAMES = ['ORG_ID', 'UNION_ID', 'PRODUCT_ID', 'PRICE_ID', 'USER_ID', 'LAST_USER',
               'LAST_USER_ID', 'LOG_USER_ID', 'LOG_USER_NAME', 'LAST_OPERATE', 'ENABLE_FLAG',
               'START_DATE', 'END_DATE', 'ID', 'CATALOG_ID', 'BUY_ORGID', 'SALE_ORGID',
               'AFFICHE_TITLE', 'PRICE_NAME', 'RULE_NAME', 'UNION_NAME', 'STOCK_QTY']
VALUES = ['', '0', '1', 'D', '-1', '1e400', '2026-02-30', '2026-01-01 10:00:00', 'x' * 5000,
          '系统管理员', 'admin', "'; DROP TABLE BAS_ORG; --", 'a\u0000b', '\ud800'.encode(
              'utf-8', 'surrogatepass').decode('utf-8', 'replace'), '9' * 100, 'NaN']


def statements():
    found = []
    for path in glob.glob(os.path.join(ROOT, 'tests', 'server', 'sql', 'corpus', '*.sql')):
        with open(path, encoding='utf-8') as corpus:
            found += [line.strip() for line in corpus
                      if line.strip() and not line.startswith('#')]
    return found or ['SELECT ORG_ID FROM BAS_ORG']


def business_methods():
    methods = []
    for path in glob.glob(os.path.join(ROOT, 'server', 'business', '*Methods.cpp')):
        text = open(path, encoding='utf-8').read()
        owner = re.search(r'kClass = "([^"]+)"', text)
        if owner:
            methods += [(owner.group(1), name)
                        for name in re.findall(r'registry\.add\(kClass,\s*"([^"]+)"', text)]
    return methods or [('com.no.Such', 'doIt')]


def mutate_text(rng, text):
    for _ in range(rng.randint(1, 4)):
        choice = rng.random()
        at = rng.randint(0, len(text))
        if choice < 0.35:
            text = text[:at] + ' ' + rng.choice(WORDS) + ' ' + text[at:]
        elif choice < 0.55 and text:
            end = min(len(text), at + rng.randint(1, 20))
            text = text[:at] + text[end:]
        elif choice < 0.7:
            text = text[:at] + rng.choice(WORDS) * rng.randint(2, 3000) + text[at:]
        elif choice < 0.8:
            text = text[:at]
        elif choice < 0.9 and text:
            text = text[:at] + chr(rng.randint(0, 0x2FFF)) + text[at:]
        else:
            text = text + ' AND 1 IN (' + ','.join(['1'] * rng.randint(1, 30000)) + ')'
    return text


def page_value(rng):
    return rng.choice([0, 1, 2, 10, 100000, 100001, -1, 2**31, 1.5, '1', None, 1e400, True])


def query_body(rng, sql):
    body = {'sql': mutate_text(rng, rng.choice(sql)) if rng.random() < 0.9 else rng.choice(sql),
            'pageNum': 0, 'pageSize': 0, 'queryType': 2}
    if rng.random() < 0.5:
        body['pageNum'], body['pageSize'] = 1, rng.choice([1, 10, 100, 1000])
    if rng.random() < 0.15:
        body[rng.choice(['pageNum', 'pageSize', 'queryType', 'sql', 'extra'])] = page_value(rng)
    text = json.dumps(body, ensure_ascii=rng.random() < 0.5)
    return mutate_json(rng, text) if rng.random() < 0.1 else text


def business_body(rng, methods):
    class_name, method = rng.choice(methods)
    rows = []
    for _ in range(rng.choice([0, 1, 1, 2, 5, 50])):
        rows.append([[rng.choice(PARAM_NAMES), rng.choice(VALUES)]
                     for _ in range(rng.randint(0, 12))])
    body = {'className': class_name, 'methodName': method, 'params': rows}
    if rng.random() < 0.1:
        body['methodName'] = mutate_text(rng, method)
    text = json.dumps(body, ensure_ascii=rng.random() < 0.5)
    return mutate_json(rng, text) if rng.random() < 0.15 else text


def mutate_json(rng, text):
    choice = rng.random()
    at = rng.randint(0, len(text))
    if choice < 0.3:
        return text[:at]
    if choice < 0.5:
        return text[:at] + rng.choice(['[' * 5000, '1e999999', '9' * 100000, '"', '\\u0000',
                                       '{', '}', ',', 'null']) + text[at:]
    if choice < 0.7:
        return '[' * rng.randint(1, 100) + text
    return bytes(rng.randint(0, 255) for _ in range(rng.randint(0, 2000))).decode('latin-1')


class Server:
    def __init__(self, binary):
        self.directory = tempfile.mkdtemp(prefix='travo-fuzz-')
        environment = dict(os.environ, TRAVO_DEMO_PASSWORD=PASSWORD)
        self.process = subprocess.Popen(
            [binary, '--db', os.path.join(self.directory, 'fuzz.db'), '--seed', 'demo',
             '--port', '0'], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=environment,
            text=True)
        self.url = None
        for line in self.process.stdout:
            found = re.search(r'listening on (\S+)', line)
            if found:
                self.url = found.group(1).rstrip('/')
                break
        if not self.url:
            raise RuntimeError('the server did not start')

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
        shutil.rmtree(self.directory, ignore_errors=True)


def post(url, path, body, token, timeout):
    data = body.encode('utf-8', 'surrogatepass')
    request = urllib.request.Request(url + path, data=data, method='POST',
                                     headers={'Content-Type': 'application/json'})
    if token:
        request.add_header('Authorization', 'Bearer ' + token)
    try:
        with urllib.request.urlopen(request, timeout=timeout) as reply:
            return reply.status, reply.read()
    except urllib.error.HTTPError as error:
        return error.code, error.read()
    except Exception as error:  # no answer at all
        return 0, str(error).encode()


def main():
    arguments = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    arguments.add_argument('--server', default=os.path.join(ROOT, 'build', 'bin', 'travo-server'))
    arguments.add_argument('--seconds', type=float, default=180)
    arguments.add_argument('--threads', type=int, default=4)
    arguments.add_argument('--seed', type=int, default=int(time.time()))
    arguments.add_argument('--limit', type=float, default=11.0,
                           help='slowest acceptable answer in seconds (statement limit + 1 s)')
    options = arguments.parse_args()

    server = Server(options.server)
    status, body = post(server.url, '/session',
                        json.dumps({'userCode': 'admin', 'password': PASSWORD}), None, 30)
    if status != 200:
        server.stop()
        sys.exit('cannot sign in: %d %s' % (status, body[:200]))
    token = json.loads(body)['token']
    sql, methods = statements(), business_methods()
    counts = collections.Counter()
    failures = []
    slowest = [0.0, '']
    lock = threading.Lock()
    stop_at = time.time() + options.seconds

    def work(index):
        rng = random.Random(options.seed * 100 + index)
        while time.time() < stop_at:
            kind = rng.random()
            if kind < 0.6:
                path, body = '/VelmoraSelectServlet', query_body(rng, sql)
            elif kind < 0.95:
                path, body = '/VelmoraServlet', business_body(rng, methods)
            else:
                path = rng.choice(['/VelmoraSelectServlet', '/VelmoraServlet'])
                body = mutate_json(rng, '{}')
            started = time.time()
            status, answer = post(server.url, path, body, token, options.limit + 20)
            took = time.time() - started
            with lock:
                counts[status] += 1
                if took > slowest[0]:
                    slowest[:] = [took, body[:200]]
                if status >= 500 or status == 0 or took > options.limit:
                    failures.append((status, round(took, 2), body[:300], answer[:300]))

    threads = [threading.Thread(target=work, args=(i,)) for i in range(options.threads)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    status, _ = post(server.url, '/VelmoraSelectServlet',
                     json.dumps({'sql': 'SELECT COUNT(*) FROM BAS_ORG', 'pageNum': 0,
                                 'pageSize': 0}), token, 30)
    server.stop()
    total = sum(counts.values())
    print('seed %d: %d requests in %.0f s, statuses %s, slowest %.2f s'
          % (options.seed, total, options.seconds, dict(sorted(counts.items())), slowest[0]))
    print('slowest request: %r' % slowest[1])
    if status != 200:
        failures.append((status, 0, 'final plain query', b''))
    for failure in failures[:10]:
        print('FAILED: status %s after %s s: %r -> %r' % failure)
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
