// Quarnet page bridge.
//
// Injected at document end into the top frame, in a script world of its own: the page's
// scripts share the DOM and CSSOM with it but not its globals, so they can neither call it,
// forge its messages nor break it by redefining prototypes. It answers the application's
// short calls on window.__quarnet and posts selection reports to the "quarnet" handler.
//
// Every element it adds to the page carries the attribute data-quarnet-ui; reports, source
// lists and the element picker ignore those elements.
//
// Contents, in order:
//   Small helpers
//   CSS text scan            the editor model's reading of a stylesheet's text, nesting
//                            included
//   Selector structure       branches, compounds and pseudo-classes
//   Stylesheet catalogue     one record per stylesheet, with a stable key
//   Source texts             inline text as written, linked and imported files fetched once
//   Rule index               each CSSOM style rule paired with the rule of its text
//   Matching rules           the rules that match an element
//   Cascade                  their order as the engine applies them, and the rule each
//                            inspected value comes from
//   Shadow trees             picking and finding elements across shadow boundaries
//   Shadow-root stylesheets  a component's sheets, and the rules of other trees that reach
//                            an element (:host, ::slotted, ::part)
//   Describing an element    selectors, paths and hierarchy
//   Reports                  selection reports posted to the application
//   Override CSS and virtual copies
//   Pinned states            hover, focus and the rest, held on the selected element
//   Overlay                  the selection's outline and spacing
//   Picking                  clicks in edit mode select instead of acting
//   Vocabulary               what this engine accepts, for completion in the editor
//   Entry points             the calls on window.__quarnet, none of which can throw
(() => {
    'use strict';

    if (window.__quarnet) {
        return;
    }

    // The texts the bridge shows; the application fills in the user's language.
    const messages = Object.assign({
        marginBadge: '外',
        paddingBadge: '内',
        inline: 'ページ内 CSS',
        missing: 'CSS ソースが見つかりません。ページを再選択してください。',
        imported: '@import 子ファイルは関連ルールの参照のみです。個別の仮想編集は未対応です。親 CSS の @import 条件・layer を維持しています。',
        unavailable: 'この stylesheet の元テキストは取得できません。追加 CSS を利用してください。',
        failure: 'CSS の元テキストを取得できません: ',
        adoptedReadOnly: 'スクリプトが作ったスタイルシートで元のテキストがないため、参照のみです。コンポーネントの ::part() かカスタムプロパティで変更できます。',
    }, /* quarnet localized messages */);

    // ---------------------------------------------------------------------------------
    // Small helpers

    const uiAttribute = 'data-quarnet-ui';
    const statePrefix = 'data-quarnet-state-';
    const stateVariants = ['hover', 'focus', 'focus-visible', 'focus-within', 'active'];
    const pseudoElementVariants = ['before', 'after'];
    // States that hold for the ancestors of an element that has them.
    const propagatingStates = new Set(['hover', 'active', 'focus-within']);
    // The states an element in a state is in as well: a focused element matches
    // :focus-within, one with keyboard focus matches :focus too.
    const impliedStates = {
        'hover': ['hover'],
        'focus': ['focus', 'focus-within'],
        'focus-visible': ['focus-visible', 'focus', 'focus-within'],
        'focus-within': ['focus-within'],
        'active': ['active'],
    };

    // The properties the inspector shows, read from the computed style of the selection.
    const inspectedProperties = [
        'color', 'font-size', 'line-height', 'font-family', 'font-weight', 'font-style',
        'content', 'text-decoration', 'text-align', 'letter-spacing', 'text-shadow',
        'background-color', 'background-image', 'background-position', 'background-repeat',
        'background-attachment', 'box-shadow', 'opacity', 'border-top', 'border-right',
        'border-bottom', 'border-left', 'border-radius', 'border-style', 'border-width',
        'border-color', 'width', 'height', 'min-width', 'max-width', 'min-height', 'max-height',
        'margin-top', 'margin-right', 'margin-bottom', 'margin-left', 'padding-top',
        'padding-right', 'padding-bottom', 'padding-left', 'position', 'top', 'right', 'bottom',
        'left', 'display', 'overflow', 'box-sizing',
    ];

    // Runs an entry point so that nothing it does can throw into the caller.
    function guarded(action, fallback) {
        return function guardedEntry(...args) {
            try {
                return action.apply(this, args);
            } catch (error) {
                reportInternalError(error);
                return fallback;
            }
        };
    }

    function reportInternalError(error) {
        try {
            // The stack says where in the bridge it broke; JavaScriptCore's leaves the
            // message out of it.
            const text = error && error.message ? error.message : String(error);
            const stack = error && typeof error.stack === 'string' ? error.stack : '';
            console.warn('[quarnet]', stack ? text + '\n' + stack : text);
        } catch (ignored) {
            // Nothing left to tell.
        }
    }

    function isOwnNode(node) {
        return !!node && node.nodeType === Node.ELEMENT_NODE && node.hasAttribute(uiAttribute);
    }

    function rulesOf(sheet) {
        try {
            return sheet.cssRules;
        } catch (error) {
            return null;
        }
    }

    function safeMatches(element, selector) {
        try {
            return element.matches(selector);
        } catch (error) {
            return false;
        }
    }

    function mediaHolds(mediaText) {
        if (!mediaText) {
            return true;
        }
        try {
            return window.matchMedia(mediaText).matches;
        } catch (error) {
            return true;
        }
    }

    function supportsHolds(conditionText) {
        if (!conditionText) {
            return true;
        }
        try {
            return CSS.supports(conditionText);
        } catch (error) {
            return true;
        }
    }

    function randomIdentifier() {
        if (window.crypto && typeof crypto.randomUUID === 'function') {
            try {
                return crypto.randomUUID();
            } catch (error) {
                // randomUUID needs a secure context; fall through.
            }
        }
        const bytes = new Uint8Array(16);
        crypto.getRandomValues(bytes);
        return Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
    }

    // ---------------------------------------------------------------------------------
    // CSS text scan: the same reading of a stylesheet's text as the editor's CSS model, so
    // that the selector, context and occurrence reported for a rule find that rule in the
    // text the user edits.

    const groupingPrefixes = ['@media', '@supports', '@layer', '@container', '@scope',
        '@starting-style', '@document'];

    // Unicode White_Space, the set the model trims and collapses.
    function isWhiteSpaceUnit(unit) {
        if (unit <= 0x20) {
            return unit === 0x20 || (unit >= 0x09 && unit <= 0x0d);
        }
        if (unit < 0x85) {
            return false;
        }
        return unit === 0x85 || unit === 0xa0 || unit === 0x1680 ||
            (unit >= 0x2000 && unit <= 0x200a) || unit === 0x2028 || unit === 0x2029 ||
            unit === 0x202f || unit === 0x205f || unit === 0x3000;
    }

    function trimWhiteSpace(text) {
        let start = 0;
        let end = text.length;
        while (start < end && isWhiteSpaceUnit(text.charCodeAt(start))) {
            start += 1;
        }
        while (end > start && isWhiteSpaceUnit(text.charCodeAt(end - 1))) {
            end -= 1;
        }
        return start === 0 && end === text.length ? text : text.slice(start, end);
    }

    // Positions of the target units outside comments, quotes, escapes, parentheses and
    // brackets. The counters are not clamped: an unmatched closer hides what follows.
    function delimiters(text, targets) {
        const positions = [];
        const length = text.length;
        let inComment = false;
        let quote = 0;
        let escaped = false;
        let parentheses = 0;
        let brackets = 0;
        for (let index = 0; index < length; index += 1) {
            const unit = text.charCodeAt(index);
            if (inComment) {
                if (unit === 0x2a && text.charCodeAt(index + 1) === 0x2f) {
                    inComment = false;
                    index += 1;
                }
                continue;
            }
            if (quote !== 0) {
                if (!escaped && unit === quote) {
                    quote = 0;
                }
                escaped = !escaped && unit === 0x5c;
                continue;
            }
            if (unit === 0x2f && text.charCodeAt(index + 1) === 0x2a) {
                inComment = true;
                index += 1;
            } else if (unit === 0x5c) {
                index += 1;
            } else if (unit === 0x22 || unit === 0x27) {
                quote = unit;
                escaped = false;
            } else if (unit === 0x28) {
                parentheses += 1;
            } else if (unit === 0x29) {
                parentheses -= 1;
            } else if (unit === 0x5b) {
                brackets += 1;
            } else if (unit === 0x5d) {
                brackets -= 1;
            } else if (parentheses === 0 && brackets === 0 && targets.includes(text[index])) {
                positions.push(index);
            }
        }
        return positions;
    }

    function stripComments(text) {
        return trimWhiteSpace(text.replace(/\/\*[\s\S]*?\*\//g, ''));
    }

    const canonicalPunctuation = new Set([',', ':', '(', ')', '>', '<', '=']);

    // Runs of white space become one space, except next to punctuation, where they vanish.
    function canonical(selector) {
        const text = trimWhiteSpace(selector);
        let result = '';
        let pendingSpace = false;
        for (let index = 0; index < text.length; index += 1) {
            const character = text[index];
            if (isWhiteSpaceUnit(text.charCodeAt(index))) {
                pendingSpace = true;
                continue;
            }
            if (pendingSpace && !canonicalPunctuation.has(character) &&
                !canonicalPunctuation.has(result[result.length - 1])) {
                result += ' ';
            }
            pendingSpace = false;
            result += character;
        }
        return result;
    }

    function groupingPrefix(prelude) {
        return groupingPrefixes.find((prefix) => prelude.startsWith(prefix)) || null;
    }

    // The style rules of a text with their at-rule context, in document order, and the
    // top-level at-rule statements (those ended by ";").
    function scanText(text) {
        const rules = [];
        const statements = [];
        const scan = (start, end, context) => {
            const part = text.slice(start, end);
            let depth = 0;
            let bodyStart = 0;
            let segmentStart = 0;
            for (const position of delimiters(part, '{};')) {
                const character = part[position];
                if (character === '{') {
                    if (depth === 0) {
                        bodyStart = position;
                    }
                    depth += 1;
                } else if (character === '}') {
                    depth -= 1;
                    if (depth === 0) {
                        const prelude = stripComments(part.slice(segmentStart, bodyStart));
                        if (prelude.startsWith('@')) {
                            if (groupingPrefix(prelude)) {
                                scan(start + bodyStart + 1, start + position,
                                    context.concat([prelude]));
                            }
                        } else if (prelude) {
                            rules.push({
                                selector: prelude,
                                context,
                                whole: [start + segmentStart, position + 1 - segmentStart],
                                body: [start + bodyStart + 1, position - bodyStart - 1],
                            });
                        }
                        segmentStart = position + 1;
                        depth = 0;
                    }
                } else if (depth === 0) {
                    if (context.length === 0) {
                        const statement = stripComments(part.slice(segmentStart, position));
                        if (statement.startsWith('@')) {
                            statements.push(statement);
                        }
                    }
                    segmentStart = position + 1;
                }
            }
        };
        scan(0, text.length, []);
        return { rules, statements };
    }

    function occurrenceKey(selector, context) {
        return canonical(selector) + '\u0000' + context.map(canonical).join('\u0001');
    }

    // Numbers each rule among the rules with the same canonical selector and context.
    function numberOccurrences(rules) {
        const counts = new Map();
        for (const rule of rules) {
            const key = occurrenceKey(rule.selector, rule.context);
            const count = counts.get(key) || 0;
            rule.occurrence = count;
            counts.set(key, count + 1);
        }
        return rules;
    }

    // Style rules written inside style rules (CSS nesting), read as the editor's model reads
    // them: each with its resolved selector and its nesting chain (the enclosing grouping
    // preludes and style selectors as written) as context; a grouping block with declarations
    // of its own inside a style rule is a rule of that rule's selector. `written` is a nested
    // style rule's own selector.
    function nestedTextRules(text, rules) {
        const found = [];
        const scanBody = (start, length, selector, chain) => {
            const part = text.slice(start, start + length);
            let depth = 0;
            let bodyStart = 0;
            let segmentStart = 0;
            let declares = false;
            const declarationEnds = (end) => {
                declares = declares || delimiters(part.slice(segmentStart, end), ':').length > 0;
            };
            for (const position of delimiters(part, '{};')) {
                const character = part[position];
                if (character === '{') {
                    if (depth === 0) {
                        bodyStart = position;
                    }
                    depth += 1;
                } else if (character === ';') {
                    if (depth === 0) {
                        declarationEnds(position);
                        segmentStart = position + 1;
                    }
                } else {
                    depth -= 1;
                    if (depth === 0) {
                        const prelude = stripComments(part.slice(segmentStart, bodyStart));
                        block(prelude, [start + bodyStart + 1, position - bodyStart - 1],
                            [start + segmentStart, position + 1 - segmentStart], selector, chain);
                        segmentStart = position + 1;
                    }
                }
            }
            declarationEnds(part.length);
            return declares;
        };
        const block = (prelude, body, whole, selector, chain) => {
            const inner = chain.concat([prelude]);
            if (groupingPrefix(prelude)) {
                const at = found.length;
                found.push({ selector, context: inner, whole, body, written: null });
                if (!scanBody(body[0], body[1], selector, inner)) {
                    found.splice(at, 1);
                }
            } else if (prelude && !prelude.startsWith('@') && !prelude.startsWith('--')) {
                const resolved = resolvedNestedSelector(prelude, selector);
                found.push({ selector: resolved, context: chain, whole, body, written: prelude });
                scanBody(body[0], body[1], resolved, inner);
            }
        };
        for (const rule of rules) {
            // Most bodies hold no brace at all, and a body without one holds no block.
            const brace = text.indexOf('{', rule.body[0]);
            if (brace >= 0 && brace < rule.body[0] + rule.body[1]) {
                scanBody(rule.body[0], rule.body[1], rule.selector,
                    rule.context.concat([rule.selector]));
            }
        }
        return found;
    }

    // Top-level white space and combinators of a selector.
    const combinatorUnits = ' \t\n\f\r>+~\u0085\u00a0\u1680\u2000\u2001\u2002\u2003\u2004' +
        '\u2005\u2006\u2007\u2008\u2009\u200a\u2028\u2029\u202f\u205f\u3000';

    // The selector a nested rule's selector stands for inside a rule standing for `parent`:
    // "&" replaced by the parent, written out where that means the same, as :is(parent)
    // elsewhere; a branch without "&" relative to the parent.
    function resolvedNestedSelector(selector, parent) {
        const text = trimWhiteSpace(parent);
        const list = delimiters(text, ',').length > 0;
        const described = {
            text,
            list,
            compound: !list && delimiters(text, combinatorUnits).length === 0,
            startsWithType: text !== '' && !'.#[:'.includes(text[0]),
        };
        const branches = [];
        let start = 0;
        for (const end of delimiters(selector, ',').concat([selector.length])) {
            branches.push(resolvedBranch(trimWhiteSpace(selector.slice(start, end)), described));
            start = end + 1;
        }
        return branches.join(', ');
    }

    function resolvedBranch(branch, parent) {
        if (branch === '') {
            return '';
        }
        const wrapped = ':is(' + parent.text + ')';
        const positions = nestingPositions(branch);
        if (positions.length === 0) {
            return (parent.list ? wrapped : parent.text) + ' ' + branch;
        }
        let resolved = '';
        let copied = 0;
        for (const at of positions) {
            resolved += branch.slice(copied, at);
            const before = at === 0 ? null : branch[at - 1];
            const begins = before === null || isWhiteSpaceUnit(branch.charCodeAt(at - 1)) ||
                '>+~(,'.includes(before);
            const written = !parent.list && (begins ? parent.compound || at === 0
                : parent.compound && !parent.startsWithType);
            resolved += written ? parent.text : wrapped;
            copied = at + 1;
        }
        return resolved + branch.slice(copied);
    }

    // Positions of "&" outside comments, strings and escapes, parentheses included.
    function nestingPositions(text) {
        const positions = [];
        let index = 0;
        while (index < text.length) {
            const character = text[index];
            if (character === '/' && text[index + 1] === '*') {
                const close = text.indexOf('*/', index + 2);
                index = close < 0 ? text.length : close + 2;
            } else if (character === '\\') {
                index += 2;
            } else if (character === '"' || character === '\'') {
                let escaped = false;
                index += 1;
                while (index < text.length) {
                    const unit = text[index];
                    index += 1;
                    if (escaped) {
                        escaped = false;
                    } else if (unit === character) {
                        break;
                    } else if (unit === '\\') {
                        escaped = true;
                    }
                }
            } else {
                if (character === '&') {
                    positions.push(index);
                }
                index += 1;
            }
        }
        return positions;
    }

    // ---------------------------------------------------------------------------------
    // Selector structure: branches, compounds and pseudo-classes, read with a tokenizer that
    // respects strings, escapes, brackets and parentheses.

    function isIdentifierUnit(unit) {
        return (unit >= 0x61 && unit <= 0x7a) || (unit >= 0x41 && unit <= 0x5a) ||
            (unit >= 0x30 && unit <= 0x39) || unit === 0x2d || unit === 0x5f || unit >= 0x80;
    }

    function isHexUnit(unit) {
        return (unit >= 0x30 && unit <= 0x39) || (unit >= 0x61 && unit <= 0x66) ||
            (unit >= 0x41 && unit <= 0x46);
    }

    // Reads an escape that starts at the backslash; answers the character and the end.
    function readEscape(text, index) {
        let cursor = index + 1;
        let hex = '';
        while (hex.length < 6 && cursor < text.length && isHexUnit(text.charCodeAt(cursor))) {
            hex += text[cursor];
            cursor += 1;
        }
        if (hex) {
            if (cursor < text.length && isWhiteSpaceUnit(text.charCodeAt(cursor))) {
                cursor += text[cursor] === '\r' && text[cursor + 1] === '\n' ? 2 : 1;
            }
            const codePoint = parseInt(hex, 16);
            const valid = codePoint > 0 && codePoint <= 0x10ffff &&
                !(codePoint >= 0xd800 && codePoint <= 0xdfff);
            return { value: valid ? String.fromCodePoint(codePoint) : '\ufffd', end: cursor };
        }
        if (cursor >= text.length) {
            return { value: '', end: cursor };
        }
        return { value: text[cursor], end: cursor + 1 };
    }

    // Reads an identifier (escapes decoded) starting at index.
    function readIdentifier(text, index) {
        let value = '';
        let cursor = index;
        while (cursor < text.length) {
            const unit = text.charCodeAt(cursor);
            if (unit === 0x5c) {
                const escape = readEscape(text, cursor);
                value += escape.value;
                cursor = escape.end;
            } else if (isIdentifierUnit(unit)) {
                value += text[cursor];
                cursor += 1;
            } else {
                break;
            }
        }
        return { value, end: cursor };
    }

    function skipString(text, index) {
        const quote = text[index];
        let cursor = index + 1;
        while (cursor < text.length) {
            const character = text[cursor];
            if (character === '\\') {
                cursor += 2;
            } else if (character === quote) {
                return cursor + 1;
            } else {
                cursor += 1;
            }
        }
        return cursor;
    }

    // Walks a selector once, calling visit(kind, start, end, detail) for each top-level
    // structure piece: 'comma', 'combinator' and 'pseudo' (with its depth inside functional
    // pseudo-classes). Strings, escapes and attribute brackets are skipped whole.
    function walkSelector(text, visit) {
        let parentheses = 0;
        let index = 0;
        while (index < text.length) {
            const character = text[index];
            const unit = text.charCodeAt(index);
            if (character === '"' || character === '\'') {
                index = skipString(text, index);
            } else if (character === '\\') {
                index = readEscape(text, index).end;
            } else if (character === '[') {
                let cursor = index + 1;
                while (cursor < text.length && text[cursor] !== ']') {
                    const inner = text[cursor];
                    if (inner === '"' || inner === '\'') {
                        cursor = skipString(text, cursor);
                    } else if (inner === '\\') {
                        cursor = readEscape(text, cursor).end;
                    } else {
                        cursor += 1;
                    }
                }
                index = cursor + 1;
            } else if (character === '(') {
                parentheses += 1;
                index += 1;
            } else if (character === ')') {
                parentheses = Math.max(0, parentheses - 1);
                index += 1;
            } else if (character === ':') {
                const element = text[index + 1] === ':';
                const name = readIdentifier(text, index + (element ? 2 : 1));
                const functional = text[name.end] === '(';
                visit('pseudo', index, name.end, {
                    name: name.value.toLowerCase(), element, functional, depth: parentheses,
                });
                index = Math.max(name.end, index + 1);
            } else if (parentheses === 0 && character === ',') {
                visit('comma', index, index + 1);
                index += 1;
            } else if (parentheses === 0 &&
                (character === '>' || character === '+' || character === '~' ||
                    isWhiteSpaceUnit(unit))) {
                let cursor = index;
                let combinator = ' ';
                while (cursor < text.length) {
                    const next = text[cursor];
                    if (next === '>' || next === '+' || next === '~') {
                        combinator = next;
                    } else if (!isWhiteSpaceUnit(text.charCodeAt(cursor))) {
                        break;
                    }
                    cursor += 1;
                }
                visit('combinator', index, cursor, { combinator });
                index = cursor;
            } else {
                index += 1;
            }
        }
    }

    function selectorBranches(selector) {
        const branches = [];
        let start = 0;
        walkSelector(selector, (kind, at, end) => {
            if (kind === 'comma') {
                branches.push(trimWhiteSpace(selector.slice(start, at)));
                start = end;
            }
        });
        branches.push(trimWhiteSpace(selector.slice(start)));
        return branches.filter((branch) => branch !== '');
    }

    // The compounds of one branch and the combinators between them.
    function splitCompounds(branch) {
        const compounds = [];
        const combinators = [];
        let start = 0;
        walkSelector(branch, (kind, at, end, detail) => {
            if (kind === 'combinator') {
                compounds.push(branch.slice(start, at));
                combinators.push(detail.combinator);
                start = end;
            }
        });
        compounds.push(branch.slice(start));
        return { compounds, combinators };
    }

    function joinCompounds({ compounds, combinators }) {
        let result = compounds[0] === '' ? '*' : compounds[0];
        combinators.forEach((combinator, index) => {
            const compound = compounds[index + 1] === '' ? '*' : compounds[index + 1];
            result += combinator === ' ' ? ' ' + compound : ' ' + combinator + ' ' + compound;
        });
        return result;
    }

    const strippedPseudoClasses = new Set(stateVariants);
    const strippedPseudoElements = new Set(pseudoElementVariants);

    function isStrippedPseudo(detail) {
        if (detail.depth !== 0 || detail.functional) {
            return false;
        }
        // ":before" and ":after" are the legacy spelling of the pseudo-elements.
        return strippedPseudoElements.has(detail.name) ||
            (!detail.element && strippedPseudoClasses.has(detail.name));
    }

    // The branch without its state pseudo-classes and ::before/::after, or null when it has
    // none; a compound left empty becomes "*".
    function stripBranch(branch, isRemoved = isStrippedPseudo) {
        const removals = [];
        walkSelector(branch, (kind, at, end, detail) => {
            if (kind === 'pseudo' && isRemoved(detail)) {
                removals.push([at, end]);
            }
        });
        if (removals.length === 0) {
            return null;
        }
        let result = '';
        let copied = 0;
        for (const [at, end] of removals) {
            result += branch.slice(copied, at);
            copied = end;
        }
        result += branch.slice(copied);
        // Not trimmed: "a :hover" keeps its descendant combinator and becomes "a *".
        return joinCompounds(splitCompounds(result));
    }

    // Replaces a state pseudo-class by its marker attribute wherever it occurs (inside :is()
    // and :not() too: a marked element is one in that state).
    // The selector with every plain :state written as its marker (or, given, as replacement).
    function substituteState(selector, state, replacement = '[' + statePrefix + state + ']') {
        const replacements = [];
        walkSelector(selector, (kind, at, end, detail) => {
            if (kind === 'pseudo' && !detail.element && !detail.functional &&
                detail.name === state) {
                replacements.push([at, end]);
            }
        });
        if (replacements.length === 0) {
            return null;
        }
        let result = '';
        let copied = 0;
        for (const [at, end] of replacements) {
            result += selector.slice(copied, at) + replacement;
            copied = end;
        }
        return result + selector.slice(copied);
    }

    // What an element must have for the last compound of a branch to match it: the cheap
    // test that spares most matches() calls on large pages. Lower case throughout, so the
    // test never refuses an element that could match.
    function compoundRequirements(compound) {
        const requirements = { tag: null, id: null, classes: [] };
        let index = 0;
        let parentheses = 0;
        if (compound.includes('|')) {
            requirements.namespaced = true;
        }
        while (index < compound.length) {
            const character = compound[index];
            if (character === '"' || character === '\'') {
                index = skipString(compound, index);
            } else if (character === '[') {
                const close = compound.indexOf(']', index);
                index = close < 0 ? compound.length : close + 1;
            } else if (character === '(') {
                parentheses += 1;
                index += 1;
            } else if (character === ')') {
                parentheses -= 1;
                index += 1;
            } else if (parentheses > 0) {
                index += character === '\\' ? 2 : 1;
            } else if (character === '#' || character === '.') {
                const name = readIdentifier(compound, index + 1);
                if (name.value) {
                    if (character === '#') {
                        requirements.id = name.value.toLowerCase();
                    } else {
                        requirements.classes.push(name.value.toLowerCase());
                    }
                }
                index = Math.max(name.end, index + 1);
            } else if (character === ':') {
                const colons = compound[index + 1] === ':' ? 2 : 1;
                index = Math.max(readIdentifier(compound, index + colons).end, index + colons);
            } else if (index === 0 && character !== '*' && character !== '&') {
                const name = readIdentifier(compound, index);
                if (name.value && !requirements.namespaced) {
                    requirements.tag = name.value.toLowerCase();
                }
                index = Math.max(name.end, index + 1);
            } else {
                index += 1;
            }
        }
        return requirements;
    }

    function selectorRequirements(selector) {
        const branches = selectorBranches(selector);
        const list = [];
        for (const branch of branches) {
            const { compounds } = splitCompounds(branch);
            const requirements = compoundRequirements(compounds[compounds.length - 1]);
            if (!requirements.tag && !requirements.id && requirements.classes.length === 0) {
                return null;
            }
            list.push(requirements);
        }
        return list.length ? list : null;
    }

    function elementFeatures(element) {
        const classes = new Set();
        for (const name of element.classList) {
            classes.add(name.toLowerCase());
        }
        return {
            tag: element.localName.toLowerCase(),
            id: element.id ? element.id.toLowerCase() : '',
            classes,
        };
    }

    function mayMatch(requirementsList, features) {
        if (!requirementsList) {
            return true;
        }
        return requirementsList.some((requirements) =>
            (!requirements.tag || requirements.tag === features.tag) &&
            (!requirements.id || requirements.id === features.id) &&
            requirements.classes.every((name) => features.classes.has(name)));
    }

    // ---------------------------------------------------------------------------------
    // Stylesheet catalogue: one record per stylesheet of the document, with a key that stays
    // the same for the same page structure across loads.

    // The document's address without its fragment: following an anchor, or arriving at one,
    // is still this document with these stylesheets, and its keys stay the same.
    function documentAddress(href) {
        const fragment = href.indexOf('#');
        return fragment < 0 ? href : href.slice(0, fragment);
    }

    const keyPrefix = documentAddress(location.href) + '|sheet:';

    function ownerMedia(node, sheet) {
        const attribute = node && node.getAttribute ? node.getAttribute('media') : null;
        if (attribute) {
            return attribute;
        }
        try {
            return sheet.media && sheet.media.mediaText ? sheet.media.mediaText : '';
        } catch (error) {
            return '';
        }
    }

    // An inline block keeps the number it was first seen with for the document's life, so a
    // key names the same block after the page adds others before it.
    const inlineNumbers = new WeakMap();
    let inlineNumbersGiven = 0;
    function inlineNumber(node) {
        let number = inlineNumbers.get(node);
        if (number === undefined) {
            inlineNumbersGiven += 1;
            number = inlineNumbersGiven;
            inlineNumbers.set(node, number);
        }
        return number;
    }

    function collectSheets() {
        const records = [];
        const linkCounts = new Map();
        let inlineCount = 0;
        let otherCount = 0;
        for (const sheet of Array.from(document.styleSheets)) {
            const node = sheet.ownerNode;
            // The engine lists adopted sheets among the document's, the override's as well.
            if (isOwnNode(node) || sheet === override.adopted) {
                continue;
            }
            let id;
            let kind;
            let name;
            if (node && node.localName === 'style') {
                inlineCount += 1;
                id = 'style:' + inlineNumber(node);
                kind = 'style';
                name = messages.inline + ' ' + inlineCount;
            } else if (sheet.href) {
                const count = linkCounts.get(sheet.href) || 0;
                linkCounts.set(sheet.href, count + 1);
                id = 'link:' + sheet.href + '#' + count;
                kind = 'link';
                name = sheet.href;
            } else {
                otherCount += 1;
                id = 'sheet:' + otherCount;
                kind = 'other';
                name = messages.inline + ' ' + (inlineCount + otherCount);
            }
            const record = makeRecord({ id, kind, name, sheet, node, parent: null });
            records.push(record);
            collectImports(record, records);
        }
        return records;
    }

    function makeRecord({ id, kind, name, sheet, node, parent, importRule }) {
        const key = keyPrefix + id;
        const virtual = kind === 'import' ? null : activeVirtual(key);
        const effective = virtual && state.enabled ? virtual.style.sheet : sheet;
        const originalReadable = rulesOf(sheet) !== null;
        const href = sheet.href || null;
        const text = href ? textCache.get(href) : null;
        const textFailed = !!text && text.done && text.text === null;
        return {
            id,
            key,
            kind,
            name,
            href,
            node,
            parent,
            importRule: importRule || null,
            originalSheet: sheet,
            sheet: effective,
            virtual,
            imported: kind === 'import',
            rulesReadable: rulesOf(effective) !== null,
            readable: originalReadable && (kind === 'style' || !!href) && !textFailed,
            media: ownerMedia(node, sheet),
        };
    }

    function collectImports(parent, records) {
        const rules = rulesOf(parent.sheet);
        if (!rules) {
            return;
        }
        const counts = new Map();
        for (const rule of Array.from(rules)) {
            if (rule instanceof CSSImportRule) {
                const child = rule.styleSheet;
                if (!child) {
                    continue;
                }
                const href = child.href || rule.href;
                const count = counts.get(href) || 0;
                counts.set(href, count + 1);
                const record = makeRecord({
                    id: 'import:' + parent.id + '>' + href + '#' + count,
                    kind: 'import',
                    name: href,
                    sheet: child,
                    node: null,
                    parent,
                    importRule: rule,
                });
                records.push(record);
                collectImports(record, records);
            } else if (!isImportPrologueRule(rule)) {
                // Imports come before every other rule.
                break;
            }
        }
    }

    // The rules that may stand before an @import.
    function isImportPrologueRule(rule) {
        return (typeof CSSLayerStatementRule !== 'undefined' &&
            rule instanceof CSSLayerStatementRule) ||
            (typeof CSSNamespaceRule !== 'undefined' && rule instanceof CSSNamespaceRule);
    }

    // Cascade order: a stylesheet's imports come before its own rules.
    function cascadeOrder(records) {
        const ordered = [];
        const childrenOf = new Map();
        for (const record of records) {
            if (record.parent) {
                if (!childrenOf.has(record.parent)) {
                    childrenOf.set(record.parent, []);
                }
                childrenOf.get(record.parent).push(record);
            }
        }
        const visit = (record) => {
            for (const child of childrenOf.get(record) || []) {
                visit(child);
            }
            ordered.push(record);
        };
        records.filter((record) => !record.parent).forEach(visit);
        return ordered;
    }

    function publicSource(record) {
        const source = {
            key: record.key,
            name: record.name,
            source: record.name,
            readable: record.readable,
            imported: record.imported,
        };
        if (record.host) {
            source.host = record.host;
        }
        if (record.kind === 'adopted') {
            source.adopted = true;
        }
        if (record.media) {
            source.media = record.media;
        }
        return source;
    }

    function findRecord(records, key) {
        if (typeof key !== 'string') {
            return null;
        }
        const exact = records.find((record) => record.key === key);
        if (exact) {
            return exact;
        }
        // A key made with the page's current address, which pushState may have changed since
        // the bridge started, or one saved while the page was at a fragment.
        const marker = key.indexOf('|sheet:');
        const sameDocument =
            marker >= 0 && documentAddress(key.slice(0, marker)) === documentAddress(location.href);
        if (!sameDocument) {
            return null;
        }
        const id = key.slice(marker + '|sheet:'.length);
        return records.find((record) => record.id === id) || null;
    }

    // ---------------------------------------------------------------------------------
    // Source texts: inline text as written; linked and imported files fetched once per
    // document, from the HTTP cache where it has them.

    const textCache = new Map();

    // Reports wait for the texts of the page's sheets, so a host that never answers would
    // hold up every later report; past this deadline the sheet counts as one whose text
    // cannot be read.
    const textDeadline = 8000;

    // The encoding a stylesheet is read in, as the engine picks it: a byte order mark, the
    // charset of the response, a leading @charset, else the document's own encoding.
    function stylesheetEncoding(bytes, contentType) {
        if (bytes[0] === 0xEF && bytes[1] === 0xBB && bytes[2] === 0xBF) {
            return 'utf-8';
        }
        if (bytes[0] === 0xFE && bytes[1] === 0xFF) {
            return 'utf-16be';
        }
        if (bytes[0] === 0xFF && bytes[1] === 0xFE) {
            return 'utf-16le';
        }
        const declared = /;\s*charset\s*=\s*"?([^";\s]+)/i.exec(contentType || '');
        if (declared) {
            return declared[1];
        }
        const start = String.fromCharCode.apply(null, Array.from(bytes.subarray(0, 128)));
        const rule = /^@charset "([^"]*)";/.exec(start);
        if (rule) {
            // A stylesheet that says UTF-16 in ASCII bytes is not UTF-16.
            return /^utf-16(be|le)?$/i.test(rule[1]) ? 'utf-8' : rule[1];
        }
        return document.characterSet || 'utf-8';
    }

    function decodeText(bytes, encoding) {
        try {
            return new TextDecoder(encoding).decode(bytes);
        } catch (error) {
            return new TextDecoder('utf-8').decode(bytes);
        }
    }

    function fetchText(href) {
        const controller = new AbortController();
        let timer = 0;
        const expired = new Promise((resolve, reject) => {
            timer = setTimeout(() => {
                controller.abort();
                reject(new Error('no answer within ' + textDeadline / 1000 + ' s'));
            }, textDeadline);
        });
        // The race also bounds a body that stalls after the headers, whatever the abort does.
        const loaded = fetch(href, {
            cache: 'force-cache',
            credentials: 'same-origin',
            signal: controller.signal,
        }).then(async (response) => {
            if (!response.ok) {
                throw new Error('HTTP ' + response.status);
            }
            const bytes = new Uint8Array(await response.arrayBuffer());
            const encoding = stylesheetEncoding(bytes, response.headers.get('content-type'));
            // The address it came from after redirects is the base of its relative URLs.
            return { text: decodeText(bytes, encoding), url: response.url || href };
        });
        return Promise.race([loaded, expired]).finally(() => clearTimeout(timer));
    }

    function loadText(href) {
        let entry = textCache.get(href);
        if (!entry) {
            entry = { done: false, text: null, url: href, error: null, promise: null };
            entry.promise = fetchText(href)
                .then((loaded) => {
                    entry.text = loaded.text;
                    entry.url = loaded.url;
                }, (error) => {
                    entry.error = error && error.message ? error.message : String(error);
                })
                .then(() => {
                    entry.done = true;
                    return entry;
                });
            textCache.set(href, entry);
        }
        return entry.promise;
    }

    // The text a record's rules were read from, when it is at hand without waiting.
    function availableText(record) {
        if (record.kind === 'override') {
            return override.css;
        }
        if (record.virtual && state.enabled) {
            return record.virtual.text;
        }
        if (record.kind === 'style') {
            return record.node.textContent;
        }
        const entry = record.href ? textCache.get(record.href) : null;
        return entry && entry.done ? entry.text : null;
    }

    function pendingTexts(records) {
        const pending = [];
        for (const record of records) {
            if (record.href && record.rulesReadable && !(record.virtual && state.enabled)) {
                const entry = textCache.get(record.href);
                if (!entry || !entry.done) {
                    pending.push(loadText(record.href));
                }
            }
        }
        return pending;
    }

    function prefetchTexts() {
        pendingTexts(collectSheets());
    }

    function serialisedRules(list) {
        return Array.from(list)
            .filter((rule) => !(rule instanceof CSSImportRule))
            .map((rule) => rule.cssText);
    }

    // Whether the engine reads the text into the rules the sheet holds. A pinned state
    // rewrites selectors, so it is undone while comparing.
    function textGivesItsRules(text, sheet) {
        const rules = rulesOf(sheet);
        if (!rules || typeof CSSStyleSheet !== 'function') {
            return true;
        }
        const variant = pinned.state;
        if (variant) {
            unpinState();
        }
        try {
            const probe = new CSSStyleSheet();
            probe.replaceSync(text);
            const read = serialisedRules(probe.cssRules);
            const held = serialisedRules(rules);
            return read.length === held.length && read.every((each, index) => each === held[index]);
        } catch (error) {
            return true;
        } finally {
            if (variant) {
                pinState(variant);
            }
        }
    }

    async function sourceText(key) {
        const record = findAnyRecord(key);
        if (!record) {
            return { error: messages.missing };
        }
        if (record.kind === 'adopted') {
            return { error: 'adoptedStyleSheets: ' + messages.adoptedReadOnly };
        }
        if (record.imported) {
            return { error: messages.imported };
        }
        if (rulesOf(record.originalSheet) === null) {
            return { error: messages.unavailable };
        }
        if (record.kind === 'style') {
            const text = record.node.textContent;
            // A block a script filled through the CSSOM has other rules than its text: a copy
            // of the text would take them off the page.
            return textGivesItsRules(text, record.originalSheet)
                ? { text }
                : { error: messages.unavailable };
        }
        if (!record.href) {
            return { error: messages.unavailable };
        }
        const entry = await loadText(record.href);
        if (entry.text === null) {
            return { error: messages.failure + entry.error };
        }
        return { text: entry.text };
    }

    // ---------------------------------------------------------------------------------
    // Rule index: every style rule of a stylesheet's CSSOM, paired with the rule of its text
    // that produced it. CSSOM writes selectors and conditions its own way and drops what the
    // engine does not support, so the two are paired through the engine itself: each text
    // rule is parsed alone inside its own context, and the k-th CSSOM rule with a given
    // serialised form is the k-th text rule that serialises to it.

    const sheetIndexes = new WeakMap();
    const textAnalyses = new Map();

    function groupingInfo(rule) {
        if (rule instanceof CSSMediaRule) {
            const media = rule.media.mediaText;
            return { kind: 'media', prelude: '@media ' + media, media };
        }
        if (rule instanceof CSSSupportsRule) {
            return {
                kind: 'supports', prelude: '@supports ' + rule.conditionText,
                supports: rule.conditionText,
            };
        }
        if (typeof CSSLayerBlockRule !== 'undefined' && rule instanceof CSSLayerBlockRule) {
            return { kind: 'layer', prelude: rule.name ? '@layer ' + rule.name : '@layer' };
        }
        if (typeof CSSContainerRule !== 'undefined' && rule instanceof CSSContainerRule) {
            return { kind: 'container', prelude: '@container ' + rule.conditionText };
        }
        if (typeof CSSScopeRule !== 'undefined' && rule instanceof CSSScopeRule) {
            let prelude = '@scope';
            if (rule.start) {
                prelude += ' (' + rule.start + ')';
            }
            if (rule.end) {
                prelude += ' to (' + rule.end + ')';
            }
            return { kind: 'scope', prelude };
        }
        if (typeof CSSStartingStyleRule !== 'undefined' && rule instanceof CSSStartingStyleRule) {
            return { kind: 'starting-style', prelude: '@starting-style' };
        }
        if (rule instanceof CSSGroupingRule && !(rule instanceof CSSStyleRule)) {
            const text = rule.cssText;
            const prelude = trimWhiteSpace(text.slice(0, Math.max(0, text.indexOf('{'))));
            if (groupingPrefix(prelude)) {
                return { kind: 'other', prelude };
            }
        }
        return null;
    }

    function isNestedDeclarations(rule) {
        return typeof CSSNestedDeclarations !== 'undefined' &&
            rule instanceof CSSNestedDeclarations;
    }

    // The page's own selector of a style rule, also while a pinned state has rewritten it.
    function ownSelector(rule) {
        const own = pageSelectors.get(rule);
        return own === undefined ? rule.selectorText : own;
    }

    // The selector the innermost style rule of the groups stands for; null outside any.
    function enclosingSelector(groups) {
        for (let index = groups.length - 1; index >= 0; index -= 1) {
            if (groups[index].kind === 'style') {
                return groups[index].resolved;
            }
        }
        return null;
    }

    // The selector a style rule (or nested declarations) stands for inside the groups.
    function resolvedSelectorOf(rule, groups) {
        const parent = enclosingSelector(groups);
        if (isNestedDeclarations(rule)) {
            return parent;
        }
        return parent === null ? ownSelector(rule) : resolvedNestedSelector(ownSelector(rule), parent);
    }

    // Calls visit(rule, groups, joined) for every style rule, nested ones included, groups
    // being the enclosing grouping and style rules' infos, outermost first. Declarations
    // among a style rule's nested rules are that rule's own: they are visited with `joined`
    // naming it. Inside a grouping rule nested in a style rule they are a rule of their own,
    // the later runs of the same block visited with `joined` naming the first.
    function walkStyleRules(list, groups, visit) {
        const nestedInStyle = enclosingSelector(groups) !== null;
        let declarations = null;
        for (const rule of Array.from(list)) {
            if (rule instanceof CSSStyleRule) {
                visit(rule, groups, null);
                if (rule.cssRules && rule.cssRules.length > 0) {
                    const info = {
                        kind: 'style', prelude: ownSelector(rule), rule,
                        resolved: resolvedSelectorOf(rule, groups),
                    };
                    walkStyleRules(rule.cssRules, groups.concat([info]), visit);
                }
                continue;
            }
            if (isNestedDeclarations(rule)) {
                const last = groups[groups.length - 1];
                if (last && last.kind === 'style') {
                    // The style rule's own, after its nested rules.
                    visit(rule, groups, last.rule);
                } else if (nestedInStyle) {
                    visit(rule, groups, declarations);
                    declarations = declarations || rule;
                }
                continue;
            }
            const info = groupingInfo(rule);
            if (info) {
                info.rule = rule;
                walkStyleRules(rule.cssRules, groups.concat([info]), visit);
            }
        }
    }

    // Nested declarations have no selector; they align by their place alone.
    const declarationsKey = '\u0002declarations';

    function alignmentKey(selectorText, groups) {
        return groups.map((group) => group.prelude).join('\u0001') + '\u0000' + selectorText;
    }

    function ruleAlignmentKey(rule, groups) {
        return alignmentKey(isNestedDeclarations(rule) ? declarationsKey : rule.selectorText, groups);
    }

    // Reads a text the way the editor does and learns how the engine serialises each rule.
    function analyseText(text) {
        const cached = textAnalyses.get(text);
        if (cached) {
            return cached;
        }
        const scanned = scanText(text);
        // The rules of allRules come first, as the editor numbers them; the nested rules after.
        const rules = numberOccurrences(scanned.rules.concat(
            nestedTextRules(text, scanned.rules)));
        rules.forEach((rule, index) => {
            rule.index = index;
        });
        const namespaces = scanned.statements.filter((statement) =>
            statement.startsWith('@namespace'));
        // One "@media all" block per text rule keeps the blocks countable even where the
        // engine drops a rule; the namespaces make prefixed type selectors parse. A nested
        // rule is probed inside its chain, a grouping block of declarations with one of them.
        const probe = namespaces.map((statement) => statement + ';').join('\n') + '\n' +
            rules.map((rule) => {
                const chain = rule.written === undefined ? rule.context.concat([rule.selector])
                    : rule.written === null ? rule.context : rule.context.concat([rule.written]);
                const body = rule.written === null ? '{--quarnet-probe:0}' : '{}';
                return '@media all{' + chain.slice(0, -1).map((prelude) => prelude + '{').join('') +
                    chain[chain.length - 1] + body + '}'.repeat(chain.length - 1) + '}';
            }).join('\n');
        const keys = new Map();
        try {
            const sheet = new CSSStyleSheet();
            sheet.replaceSync(probe);
            const blocks = Array.from(sheet.cssRules)
                .filter((rule) => rule instanceof CSSMediaRule);
            rules.forEach((rule, index) => {
                const block = blocks[index];
                if (!block) {
                    return;
                }
                // The rule probed is the innermost one, inside as many groups as its context
                // has entries; the rules of its chain are probed on their own.
                const depth = rule.context.length;
                walkStyleRules(block.cssRules, [], (probed, groups, joined) => {
                    if (joined || groups.length !== depth) {
                        return;
                    }
                    const key = ruleAlignmentKey(probed, groups);
                    if (!keys.has(key)) {
                        keys.set(key, []);
                    }
                    keys.get(key).push(rule);
                });
            });
        } catch (error) {
            reportInternalError(error);
        }
        const analysis = { text, rules, keys, lineStarts: null };
        if (textAnalyses.size > 64) {
            textAnalyses.clear();
        }
        textAnalyses.set(text, analysis);
        return analysis;
    }

    function sheetSignature(sheet) {
        const rules = rulesOf(sheet);
        return rules ? rules.length : -1;
    }

    // Each CSSOM style rule of a sheet, nested ones included, with the selector it stands for
    // as the page wrote it (a pinned state rewrites selectors for as long as it is pinned), the
    // selector it aligns by (its own) and its enclosing grouping and style rules. Declarations
    // that belong to a rule listed before join its entry (moreStyles).
    function styleEntries(sheet) {
        const entries = [];
        const rules = rulesOf(sheet);
        if (rules) {
            const byRule = new Map();
            walkStyleRules(rules, [], (rule, groups, joined) => {
                const first = joined ? byRule.get(joined) : null;
                if (first) {
                    first.moreStyles.push(rule.style);
                    return;
                }
                // A nested rule matches by the selector it stands for and aligns by its own.
                const entry = {
                    rule,
                    selectorText: resolvedSelectorOf(rule, groups),
                    alignText: isNestedDeclarations(rule) ? declarationsKey : ownSelector(rule),
                    groups,
                    moreStyles: [],
                };
                byRule.set(rule, entry);
                entries.push(entry);
            });
        }
        return entries;
    }

    // Pairs each entry with the text rule that produced it: the k-th entry that serialises to
    // a key is the k-th text rule that does. An entry is paired beyond doubt (exact) when the
    // sheet and the text hold as many rules under its key; otherwise a rule the engine dropped
    // or added may have shifted the pairs.
    function alignEntries(entries, analysis) {
        const counts = new Map();
        for (const entry of entries) {
            entry.key = alignmentKey(entry.alignText, entry.groups);
            counts.set(entry.key, (counts.get(entry.key) || 0) + 1);
        }
        const cursors = new Map();
        for (const entry of entries) {
            const candidates = analysis ? analysis.keys.get(entry.key) : undefined;
            const cursor = cursors.get(entry.key) || 0;
            cursors.set(entry.key, cursor + 1);
            entry.textRule = candidates && cursor < candidates.length ? candidates[cursor] : null;
            entry.exact = !!candidates && candidates.length === counts.get(entry.key);
        }
        return entries;
    }

    // The entries of a stylesheet: each CSSOM style rule with what the editor calls it.
    function sheetIndex(record) {
        const sheet = record.sheet;
        const text = availableText(record);
        const signature = sheetSignature(sheet);
        const cached = sheetIndexes.get(sheet);
        if (cached && cached.text === text && cached.signature === signature) {
            return cached;
        }
        const analysis = text === null ? null : analyseText(text);
        const entries = alignEntries(styleEntries(sheet), analysis);
        const fallback = [];
        for (const entry of entries) {
            const textRule = entry.textRule;
            if (textRule) {
                entry.info = {
                    selector: textRule.selector,
                    context: textRule.context,
                    occurrence: textRule.occurrence,
                };
                entry.textRule = textRule;
                entry.analysis = analysis;
            } else {
                entry.info = {
                    selector: entry.selectorText,
                    context: entry.groups.map((group) => group.prelude),
                    occurrence: 0,
                };
                // A rule no text explains, of a sheet whose text is read or that has none (a
                // constructed one), was made by a script.
                entry.scripted = analysis !== null || record.kind === 'other';
                fallback.push(entry.info);
            }
        }
        // Rules the text does not explain are numbered among themselves, as CSSOM shows them.
        numberOccurrences(fallback);
        const index = { text, signature, entries };
        sheetIndexes.set(sheet, index);
        return index;
    }

    // The declarations of an entry: its rule's, with those that follow the rule's nested
    // rules read into them.
    function entryStyle(entry) {
        const waiting = appended.pending.get(entry.rule);
        if (waiting) {
            return combinedStyle([entry.rule.style].concat(waiting.styles));
        }
        if (entry.moreStyles.length === 0) {
            return entry.rule.style;
        }
        if (!entry.combinedStyle) {
            entry.combinedStyle = combinedStyle([entry.rule.style].concat(entry.moreStyles));
        }
        return entry.combinedStyle;
    }

    // Declaration blocks of one rule read as one, as the cascade reads a block: the later
    // declaration of a property wins unless the earlier one is important and it is not.
    function combinedStyle(styles) {
        const declared = new Map();
        for (const style of styles) {
            for (let index = 0; index < style.length; index += 1) {
                const property = style[index];
                const priority = style.getPropertyPriority(property);
                const earlier = declared.get(property);
                if (!earlier || earlier.priority !== 'important' || priority === 'important') {
                    declared.set(property, { value: style.getPropertyValue(property), priority });
                }
            }
        }
        const properties = Array.from(declared.keys());
        const combined = {
            length: properties.length,
            getPropertyValue: (property) => (declared.get(property) || { value: '' }).value,
            getPropertyPriority: (property) => (declared.get(property) || { priority: '' })
                .priority,
        };
        properties.forEach((property, index) => {
            combined[index] = property;
        });
        return combined;
    }

    // The CSSOM text of a rule only a script made, inside its grouping rules, with the
    // page's own selector while a pinned state has rewritten it: what the user's CSS can
    // take over.
    function scriptedRuleText(entry) {
        const rule = entry.rule;
        let text;
        if (isNestedDeclarations(rule) || enclosingSelector(entry.groups) !== null) {
            // Out of its parent, a nested rule is written with the selector it stands for.
            text = entry.selectorText + ' { ' + rule.style.cssText + ' }';
        } else {
            const shown = rule.selectorText;
            text = rule.cssText;
            if (entry.selectorText !== shown && text.startsWith(shown)) {
                text = entry.selectorText + text.slice(shown.length);
            }
        }
        for (let index = entry.groups.length - 1; index >= 0; index -= 1) {
            if (entry.groups[index].kind !== 'style') {
                text = entry.groups[index].prelude + ' {\n' +
                    text.split('\n').map((line) => '    ' + line).join('\n') + '\n}';
            }
        }
        return text;
    }

    // ---------------------------------------------------------------------------------
    // Matching rules for an element

    function entryRequirements(entry) {
        if (entry.requirements === undefined) {
            entry.requirements = selectorRequirements(entry.selectorText);
        }
        return entry.requirements;
    }

    function entryBranches(entry) {
        if (entry.branches === undefined) {
            entry.branches = selectorBranches(entry.selectorText).map((branch) => ({
                text: branch,
                stripped: stripBranch(branch),
                pseudoElement: pseudoElementOf(branch),
                originating: stripBranch(branch, isPseudoElementDetail),
            }));
        }
        return entry.branches;
    }

    function isPseudoElementDetail(detail) {
        return detail.depth === 0 && !detail.functional && strippedPseudoElements.has(detail.name);
    }

    // The ::before/::after the branch ends in, if any.
    function pseudoElementOf(branch) {
        let found = null;
        walkSelector(branch, (kind, at, end, detail) => {
            if (kind === 'pseudo' && detail.depth === 0 &&
                strippedPseudoElements.has(detail.name)) {
                found = detail.name;
            }
        });
        return found;
    }

    function conditionsActive(entry, record) {
        for (const group of entry.groups) {
            // A starting style applies only as the element first appears, before transitions.
            if (group.kind === 'starting-style') {
                return false;
            }
            if (group.kind === 'media' && !mediaHolds(group.media)) {
                return false;
            }
            if (group.kind === 'supports' && !supportsHolds(group.supports)) {
                return false;
            }
        }
        for (let current = record; current; current = current.parent) {
            if (current.media && !mediaHolds(current.media)) {
                return false;
            }
            if (current.importRule) {
                try {
                    if (!mediaHolds(current.importRule.media.mediaText)) {
                        return false;
                    }
                } catch (error) {
                    // An import rule without media list holds.
                }
            }
        }
        return true;
    }

    // How an entry relates to the element in the given variant: null (not at all), or
    // { related, applies, specificity }. related marks a rule that concerns another state or
    // pseudo-element than the one shown; applies, a rule that styles the element as shown
    // (in a pinned state, its rules without the state apply too); specificity is that of the
    // most specific branch through which it applies.
    function judgeEntry(element, entry, variant) {
        let own = null;
        let alsoApplies = null;
        let related = false;
        const strongest = (found, branch) => (!found ||
            compareSpecificity(branchSpecificity(branch), found) > 0
            ? branchSpecificity(branch) : found);
        if (pseudoElementVariants.includes(variant)) {
            for (const branch of entryBranches(entry)) {
                if (branch.pseudoElement === variant && branch.originating &&
                    safeMatches(element, branch.originating)) {
                    own = strongest(own, branch);
                } else if (!branch.pseudoElement && safeMatches(element, branch.text)) {
                    related = true;
                } else if (branch.stripped && safeMatches(element, branch.stripped)) {
                    related = true;
                }
            }
            return judgement(entry, own, null, related);
        }
        if (stateVariants.includes(variant)) {
            for (const branch of entryBranches(entry)) {
                const pinned = substituteState(branch.text, variant);
                if (pinned && safeMatches(element, pinned)) {
                    own = strongest(own, branch);
                } else if (safeMatches(element, branch.text)) {
                    related = true;
                    alsoApplies = strongest(alsoApplies, branch);
                } else if (branch.stripped && safeMatches(element, branch.stripped)) {
                    related = true;
                }
            }
            return judgement(entry, own, alsoApplies, related);
        }
        // A state or pseudo-element branch belongs to its state even while the element is in
        // that state by chance: a click in edit mode always hovers it, and focus may sit in it.
        for (const branch of entryBranches(entry)) {
            if (branch.stripped) {
                related = related || safeMatches(element, branch.stripped);
            } else if (safeMatches(element, branch.text)) {
                own = strongest(own, branch);
            }
        }
        if (!own && !related && safeMatches(element, entry.selectorText)) {
            own = entrySpecificity(entry);
        }
        return judgement(entry, own, null, related);
    }

    function judgement(entry, own, alsoApplies, related) {
        if (own) {
            return { related: false, applies: true, specificity: own };
        }
        if (!related) {
            return null;
        }
        return {
            related: true,
            applies: alsoApplies !== null,
            specificity: alsoApplies || entrySpecificity(entry),
        };
    }

    // The rules of the records that match the element, each with what the cascade needs to
    // place it: its stylesheet record, its place in the order of appearance and how it
    // matched.
    function matchingRules(element, scopes, variant) {
        const features = elementFeatures(element);
        const matches = [];
        let order = 0;
        for (const scope of scopes) {
            for (const record of cascadeOrder(scope.records)) {
                if (!record.rulesReadable || record.sheet.disabled) {
                    continue;
                }
                const index = sheetIndex(record);
                for (const entry of index.entries) {
                    order += 1;
                    // Only a rule of the element's own tree names it in its last compound.
                    if (scope.own && !mayMatch(entryRequirements(entry), features)) {
                        continue;
                    }
                    const judged = scope.judge(element, entry, variant);
                    if (!judged) {
                        continue;
                    }
                    matches.push({
                        entry,
                        record,
                        order,
                        depth: scope.depth,
                        style: entryStyle(entry),
                        related: judged.related,
                        appliesAsShown: judged.applies,
                        specificity: judged.specificity,
                        conditionsActive: conditionsActive(entry, record),
                    });
                }
            }
        }
        return matches;
    }

    // What the application reads of a match.
    function matchRecord(match) {
        if (match.record.kind === 'inline') {
            return {
                selector: match.record.text,
                source: '',
                context: [],
                occurrence: 0,
                origin: 'inline',
                imported: false,
                related: false,
                conditionsActive: true,
                inspectable: match.inspectable === true,
                inForce: match.inForce !== false,
            };
        }
        const { entry, record } = match;
        const found = {
            selector: entry.info.selector,
            source: record.name,
            context: entry.info.context,
            occurrence: entry.info.occurrence,
            origin: record.kind === 'override' ? 'override' : record.virtual && state.enabled
                ? 'virtual' : 'page',
            imported: record.imported,
            related: match.related,
            conditionsActive: match.conditionsActive,
            inspectable: match.inspectable === true,
            inForce: match.inForce !== false,
        };
        if (record.key) {
            found.key = record.key;
        }
        const line = entryLine(entry);
        if (line !== null) {
            found.line = line;
        }
        if (entry.scripted) {
            found.scripted = true;
            found.cssText = scriptedRuleText(entry);
        }
        if (record.host) {
            found.host = record.host;
        }
        if (record.kind === 'adopted') {
            found.adopted = true;
        }
        return found;
    }

    // ---------------------------------------------------------------------------------
    // Cascade: the matching rules in the order the engine applies them to the element, the
    // rule each inspected property's value comes from, and the rules whose every
    // declaration another one overrides.

    const legacyPseudoElements = new Set(['before', 'after', 'first-line', 'first-letter']);
    // Functional pseudo-classes that count as their most specific argument.
    const argumentPseudoClasses = new Set(['is', 'not', 'has', 'matches', '-webkit-any']);

    function compareSpecificity(a, b) {
        return a[0] - b[0] || a[1] - b[1] || a[2] - b[2];
    }

    // The index of the ")" that closes the "(" at open, strings and escapes skipped.
    function closingParenthesis(text, open) {
        let depth = 0;
        let index = open;
        while (index < text.length) {
            const character = text[index];
            if (character === '"' || character === '\'') {
                index = skipString(text, index);
                continue;
            }
            if (character === '\\') {
                index += 2;
                continue;
            }
            if (character === '(') {
                depth += 1;
            } else if (character === ')') {
                depth -= 1;
                if (depth === 0) {
                    return index;
                }
            }
            index += 1;
        }
        return text.length;
    }

    // The end of the attribute selector that starts at index.
    function attributeEnd(text, index) {
        let cursor = index + 1;
        while (cursor < text.length && text[cursor] !== ']') {
            const character = text[cursor];
            if (character === '"' || character === '\'') {
                cursor = skipString(text, cursor);
            } else {
                cursor += character === '\\' ? 2 : 1;
            }
        }
        return cursor + 1;
    }

    function listSpecificity(list) {
        let best = [0, 0, 0];
        for (const branch of selectorBranches(list)) {
            const each = selectorSpecificity(branch);
            if (compareSpecificity(each, best) > 0) {
                best = each;
            }
        }
        return best;
    }

    // [ids, classes/attributes/pseudo-classes, types/pseudo-elements] of one complex selector.
    function selectorSpecificity(text) {
        const total = [0, 0, 0];
        const add = (part) => {
            total[0] += part[0];
            total[1] += part[1];
            total[2] += part[2];
        };
        const readType = (at) => {
            const name = readIdentifier(text, at);
            if (name.value) {
                total[2] += 1;
            }
            return Math.max(name.end, at + 1);
        };
        let index = 0;
        while (index < text.length) {
            const character = text[index];
            const unit = text.charCodeAt(index);
            if (character === '"' || character === '\'') {
                index = skipString(text, index);
            } else if (character === '[') {
                total[1] += 1;
                index = attributeEnd(text, index);
            } else if (character === '#' || character === '.') {
                total[character === '#' ? 0 : 1] += 1;
                index = Math.max(readIdentifier(text, index + 1).end, index + 1);
            } else if (character === ':') {
                const element = text[index + 1] === ':';
                const name = readIdentifier(text, index + (element ? 2 : 1));
                const lower = name.value.toLowerCase();
                let end = Math.max(name.end, index + 1);
                let argument = null;
                if (text[end] === '(') {
                    const close = closingParenthesis(text, end);
                    argument = text.slice(end + 1, close);
                    end = close + 1;
                }
                if (element || legacyPseudoElements.has(lower)) {
                    total[2] += 1;
                    if (lower === 'slotted' && argument !== null) {
                        add(listSpecificity(argument));
                    }
                } else if (lower === 'where') {
                    // Counts nothing, whatever it holds.
                } else if (argumentPseudoClasses.has(lower) && argument !== null) {
                    add(listSpecificity(argument));
                } else if ((lower === 'nth-child' || lower === 'nth-last-child') &&
                    argument !== null) {
                    total[1] += 1;
                    const of = /\sof\s/i.exec(argument);
                    if (of) {
                        add(listSpecificity(argument.slice(of.index + of[0].length)));
                    }
                } else {
                    total[1] += 1;
                    if ((lower === 'host' || lower === 'host-context') && argument !== null) {
                        add(listSpecificity(argument));
                    }
                }
                index = end;
            } else if (character === '*' || character === '|') {
                // The universal selector counts nothing; "ns|type" and "*|type" count the type.
                index += 1;
                if (text[index] === '|' && text[index + 1] !== '=') {
                    index += 1;
                }
                if (text[index - 1] === '|' && text[index] !== '*') {
                    index = readType(index);
                }
            } else if (character === '\\' || (isIdentifierUnit(unit) && !(unit >= 0x30 &&
                unit <= 0x39))) {
                const name = readIdentifier(text, index);
                index = Math.max(name.end, index + 1);
                if (text[index] === '|' && text[index + 1] !== '=') {
                    // A namespace prefix: the type follows.
                    index += 1;
                    if (text[index] === '*') {
                        index += 1;
                    } else {
                        index = readType(index);
                    }
                } else if (name.value) {
                    total[2] += 1;
                }
            } else {
                index += 1;
            }
        }
        return total;
    }

    function branchSpecificity(branch) {
        if (branch.specificity === undefined) {
            branch.specificity = selectorSpecificity(branch.text);
        }
        return branch.specificity;
    }

    function entrySpecificity(entry) {
        if (entry.specificity === undefined) {
            entry.specificity = listSpecificity(entry.selectorText);
        }
        return entry.specificity;
    }

    // The 1-based line of the rule's selector in its text, as the editor counts it (CR LF
    // is one break); null for a rule the text does not explain.
    function entryLine(entry) {
        const analysis = entry.analysis;
        const textRule = entry.textRule;
        if (!analysis || !textRule) {
            return null;
        }
        const text = analysis.text;
        if (!analysis.lineStarts) {
            const starts = [0];
            for (let index = 0; index < text.length; index += 1) {
                const unit = text.charCodeAt(index);
                if (unit === 0x0d && text.charCodeAt(index + 1) === 0x0a) {
                    index += 1;
                    starts.push(index + 1);
                } else if (unit === 0x0a || unit === 0x0d) {
                    starts.push(index + 1);
                }
            }
            analysis.lineStarts = starts;
        }
        const position = selectorStart(text, textRule);
        const starts = analysis.lineStarts;
        let low = 0;
        let high = starts.length - 1;
        while (low < high) {
            const middle = (low + high + 1) >> 1;
            if (starts[middle] <= position) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
        return low + 1;
    }

    // Where the selector begins: the rule's text without the space and comments before it.
    function selectorStart(text, textRule) {
        const brace = textRule.body[0] - 1;
        let position = textRule.whole[0];
        while (position < brace) {
            const unit = text.charCodeAt(position);
            if (unit === 0x09 || unit === 0x0a || unit === 0x0c || unit === 0x0d || unit === 0x20 ||
                (unit === 0xfeff && position === 0)) {
                position += 1;
            } else if (unit === 0x2f && text.charCodeAt(position + 1) === 0x2a) {
                const close = text.indexOf('*/', position + 2);
                if (close < 0 || close + 2 > brace) {
                    return textRule.whole[0];
                }
                position = close + 2;
            } else {
                break;
            }
        }
        return position < brace ? position : textRule.whole[0];
    }

    // Cascade layers. An anonymous layer is a layer of its own for each block or import
    // that makes one; names are paths ("a.b" is b inside a).
    const anonymousLayers = new WeakMap();
    let anonymousLayerCount = 0;

    function layerPath(name, rule) {
        if (name) {
            return name.split('.').map((part) => trimWhiteSpace(part));
        }
        let anonymous = anonymousLayers.get(rule);
        if (!anonymous) {
            anonymousLayerCount += 1;
            anonymous = '\u0000' + anonymousLayerCount;
            anonymousLayers.set(rule, anonymous);
        }
        return [anonymous];
    }

    function isLayerBlock(rule) {
        return typeof CSSLayerBlockRule !== 'undefined' && rule instanceof CSSLayerBlockRule;
    }

    function isLayerStatement(rule) {
        return typeof CSSLayerStatementRule !== 'undefined' &&
            rule instanceof CSSLayerStatementRule;
    }

    function importLayer(rule) {
        return rule && typeof rule.layerName === 'string' ? layerPath(rule.layerName, rule) : [];
    }

    // The layers a stylesheet's record sits in through the imports that brought it.
    function recordLayer(record) {
        const outer = record.parent ? recordLayer(record.parent) : [];
        return outer.concat(importLayer(record.importRule));
    }

    function entryLayer(match) {
        let path = treePrefix(match.record).concat(recordLayer(match.record));
        for (const group of match.entry.groups) {
            if (group.kind === 'layer') {
                path = path.concat(layerPath(group.rule.name, group.rule));
            }
        }
        return path;
    }

    function layerKey(path) {
        return path.join('\u0001');
    }

    // Each layer's place among the layers: they are ordered where first named, a layer's
    // sublayers before its own rules, and the unlayered rules ("") after every layer. The
    // layer declarations of a sheet are read once for each form the sheet takes.
    const sheetLayerDeclarations = new WeakMap();

    function layerDeclarations(sheet) {
        const rules = rulesOf(sheet);
        if (!rules) {
            return [];
        }
        const cached = sheetLayerDeclarations.get(sheet);
        if (cached && cached.signature === rules.length) {
            return cached.declarations;
        }
        const declarations = [];
        const visit = (list, prefix) => {
            for (const rule of Array.from(list)) {
                if (rule instanceof CSSImportRule) {
                    const path = prefix.concat(importLayer(rule));
                    if (path.length > prefix.length) {
                        declarations.push({ path });
                    }
                    if (rule.styleSheet) {
                        declarations.push({ sheet: rule.styleSheet, path });
                    }
                } else if (isLayerStatement(rule)) {
                    for (const name of Array.from(rule.nameList)) {
                        declarations.push({ path: prefix.concat(layerPath(name, rule)) });
                    }
                } else if (isLayerBlock(rule)) {
                    const path = prefix.concat(layerPath(rule.name, rule));
                    declarations.push({ path });
                    visit(rule.cssRules, path);
                } else if (!(rule instanceof CSSStyleRule) && rule.cssRules) {
                    visit(rule.cssRules, prefix);
                }
            }
        };
        visit(rules, []);
        sheetLayerDeclarations.set(sheet, { signature: rules.length, declarations });
        return declarations;
    }

    function layerRanks(records) {
        const root = new Map();
        const declare = (path) => {
            let level = root;
            for (const name of path) {
                if (!level.has(name)) {
                    level.set(name, new Map());
                }
                level = level.get(name);
            }
        };
        const walk = (sheet, prefix, depth) => {
            for (const declaration of layerDeclarations(sheet)) {
                const path = prefix.concat(declaration.path);
                if (declaration.sheet) {
                    if (depth < 32) {
                        walk(declaration.sheet, path, depth + 1);
                    }
                } else {
                    declare(path);
                }
            }
        };
        for (const record of records) {
            if (!record.parent && record.rulesReadable && !record.sheet.disabled) {
                // A shadow root's unlayered rules come after its own layers.
                const prefix = treePrefix(record);
                if (prefix.length > 0) {
                    declare(prefix);
                }
                walk(record.sheet, prefix, 0);
            }
        }
        const ranks = new Map();
        let next = 0;
        const number = (level, prefix) => {
            for (const [name, sublayers] of level) {
                const path = prefix.concat([name]);
                number(sublayers, path);
                ranks.set(layerKey(path), next);
                next += 1;
            }
        };
        number(root, []);
        ranks.set('', next);
        return ranks;
    }

    // The override CSS as the page holds it: after every page stylesheet, and the user's.
    function userRecords() {
        return overrideSheets().map((sheet) => ({
            id: 'override',
            key: null,
            kind: 'override',
            name: '',
            href: null,
            node: null,
            parent: null,
            importRule: null,
            originalSheet: sheet,
            sheet,
            virtual: null,
            imported: false,
            rulesReadable: rulesOf(sheet) !== null,
            readable: true,
            media: '',
        }));
    }

    // The element's style attribute, which comes before every rule of its importance.
    function styleAttributeMatch(element, variant) {
        const style = element.style;
        if (pseudoElementVariants.includes(variant) || !style || style.length === 0) {
            return null;
        }
        return {
            entry: null,
            record: { kind: 'inline', text: element.getAttribute('style') || '' },
            order: Infinity,
            style,
            related: false,
            appliesAsShown: true,
            specificity: [0, 0, 0],
            conditionsActive: true,
            inline: true,
        };
    }

    // The cascade's precedence of the match's declarations of the given importance, compared
    // entry by entry: importance, the encapsulation context (the outer tree wins for normal
    // declarations, the inner for important ones), the style attribute, the layer (reversed
    // for important declarations), specificity, order of appearance.
    function precedence(match, important) {
        const layer = match.layerRank;
        const depth = match.depth || 0;
        return [important ? 1 : 0, important ? depth : -depth, match.inline ? 1 : 0,
            important ? -layer : layer, match.specificity[0], match.specificity[1],
            match.specificity[2], match.order];
    }

    function comparePrecedence(a, b) {
        for (let index = 0; index < a.length; index += 1) {
            if (a[index] !== b[index]) {
                return a[index] < b[index] ? -1 : 1;
            }
        }
        return 0;
    }

    function isImportant(style, property) {
        return style.getPropertyPriority(property) === 'important';
    }

    function hasImportant(style) {
        for (let index = 0; index < style.length; index += 1) {
            if (isImportant(style, style[index])) {
                return true;
            }
        }
        return false;
    }

    // Puts the matches in cascade order, the rule that wins first: those that apply to the
    // element as shown by their strongest declarations, then those whose conditions fail
    // or that concern another state. Marks which of them have a declaration in force.
    function cascadeOrderOf(matches, records) {
        const ranks = layerRanks(records);
        for (const match of matches) {
            match.applies = match.conditionsActive && match.appliesAsShown;
            match.layerRank = match.inline ? ranks.get('') :
                (ranks.get(layerKey(entryLayer(match))) ?? ranks.get(''));
            match.rank = precedence(match, hasImportant(match.style));
        }
        const byRank = (a, b) => (a.applies !== b.applies ? (a.applies ? -1 : 1)
            : comparePrecedence(b.rank, a.rank));
        const ordered = matches.slice().sort(byRank);

        const strongest = new Map();
        for (const match of ordered) {
            if (!match.applies) {
                continue;
            }
            const style = match.style;
            for (let index = 0; index < style.length; index += 1) {
                const property = style[index];
                const rank = precedence(match, isImportant(style, property));
                const best = strongest.get(property);
                if (!best || comparePrecedence(rank, best.rank) > 0) {
                    strongest.set(property, { match, rank });
                }
            }
        }
        for (const match of ordered) {
            const style = match.style;
            let inForce = false;
            for (let index = 0; index < style.length && !inForce; index += 1) {
                inForce = strongest.get(style[index])?.match === match;
            }
            // A rule without declarations is in force as much as it can be.
            match.inForce = match.applies && (style.length === 0 || inForce);
            match.inspectable = inspectedProperties.some((property) =>
                style.getPropertyValue(property) !== '');
        }
        return ordered;
    }

    // For each inspected property, the index of the match whose declaration gives the value
    // the engine computed: the first in cascade order whose value is that value. Properties
    // under a transition or animation, and those where a stronger declaration's value cannot
    // be compared without the page's layout, get none.
    function winningDeclarations(ordered, element, variant, computed) {
        const winners = {};
        const context = probeContext(element, variant, computed.style);
        // Read before the probe joins the page, which could restyle what depends on the
        // document's children.
        const engineValues = new Map(inspectedProperties.map((property) =>
            [property, computed.style.getPropertyValue(property)]));
        try {
            for (const property of inspectedProperties) {
                const winner = winningMatch(ordered, property, engineValues.get(property),
                    computed, context);
                if (winner !== null) {
                    winners[property] = winner;
                }
            }
        } finally {
            if (probe.host) {
                probe.host.remove();
            }
        }
        return winners;
    }

    function winningMatch(ordered, property, engineValue, computed, context) {
        if (computed.animated(property)) {
            return null;
        }
        const candidates = [];
        ordered.forEach((match, index) => {
            if (!match.applies) {
                return;
            }
            const value = match.style.getPropertyValue(property);
            if (value !== '') {
                const important = isImportant(match.style, property);
                candidates.push({ index, value, rank: precedence(match, important) });
            }
        });
        candidates.sort((a, b) => comparePrecedence(b.rank, a.rank));
        for (const candidate of candidates) {
            const verdict = declaredValueIsComputed(property, candidate.value, engineValue,
                context);
            if (verdict === 'equal') {
                return candidate.index;
            }
            if (verdict !== 'differs') {
                return null;
            }
        }
        return null;
    }

    // Properties whose computed value the engine reports as laid out (pixels) when the
    // element is rendered, whatever was declared.
    const layoutResolvedProperties = new Set(['width', 'height', 'margin-top', 'margin-right',
        'margin-bottom', 'margin-left', 'padding-top', 'padding-right', 'padding-bottom',
        'padding-left', 'top', 'right', 'bottom', 'left']);
    // Units whose length depends on more than the element's and its parent's font and colour.
    const outsideContextUnits = /\d(rem|r?lh|[sdl]?v(w|h|i|b|min|max)|cq\w+)\b/i;

    // 'equal' when the declared value computes to the engine's value in the element's
    // context, 'differs' when it does not, 'unknown' when only layout could tell.
    function declaredValueIsComputed(property, declared, engineValue, context) {
        if (declared === engineValue) {
            return 'equal';
        }
        if (/^\s*revert(-layer)?\s*$/i.test(declared)) {
            return 'unknown';
        }
        const form = computedForm(property, declared, context);
        if (form === null) {
            return 'unknown';
        }
        if (form === engineValue) {
            return 'equal';
        }
        if (layoutResolvedProperties.has(property) && !/^-?[\d.]+(e[-+]?\d+)?px$/i.test(form)) {
            return 'unknown';
        }
        return 'differs';
    }

    // What a declared value computes to is asked of the engine: a probe element pair, the
    // outer standing for the parent and the inner for the element, given the font, colour and
    // custom properties the value may refer to. The probe lives in a closed shadow root of a
    // hidden host that is in the page only while a report asks. The engine keeps the computed
    // style of an element that is not rendered until the document is restyled, so every
    // question gets new elements.
    const computedForms = new Map();
    const probe = { host: null, root: null };

    function probeContext(element, variant, style) {
        const pseudo = pseudoElementVariants.includes(variant);
        // The element inherits from its slot when it is slotted, from its host at the top of
        // a shadow root.
        const parent = pseudo ? element : element.assignedSlot || composedParent(element);
        const parentStyle = parent ? getComputedStyle(parent) : null;
        const read = (from, property) => (from ? from.getPropertyValue(property) : '');
        const context = {
            element,
            style,
            parentStyle,
            parentFontSize: read(parentStyle, 'font-size'),
            parentColor: read(parentStyle, 'color'),
            fontSize: read(style, 'font-size'),
            color: read(style, 'color'),
            fontFamily: read(style, 'font-family'),
        };
        context.key = [context.parentFontSize, context.parentColor, context.fontSize,
            context.color, context.fontFamily].join('\u0001');
        return context;
    }

    function probeElements() {
        if (!probe.host) {
            probe.host = document.createElement('quarnet-probe');
            probe.host.setAttribute(uiAttribute, 'probe');
            probe.host.style.setProperty('display', 'none', 'important');
            probe.root = probe.host.attachShadow({ mode: 'closed' });
        }
        const outer = document.createElement('div');
        const inner = document.createElement('div');
        outer.appendChild(inner);
        probe.root.replaceChildren(outer);
        return { host: probe.host, outer, inner };
    }

    function computedForm(property, declared, context) {
        const references = declared.match(/--[A-Za-z0-9_\-\u0080-\uffff]+/g) || [];
        const cacheable = !outsideContextUnits.test(declared);
        let key = null;
        if (cacheable) {
            key = property + '\u0000' + declared + '\u0000' + context.key + '\u0000' +
                references.map((name) => context.style.getPropertyValue(name)).join('\u0001');
            if (computedForms.has(key)) {
                return computedForms.get(key);
            }
        }
        const { host, outer, inner } = probeElements();
        const parentValue = context.parentStyle
            ? context.parentStyle.getPropertyValue(property) : '';
        outer.style.setProperty('font-size', context.parentFontSize);
        outer.style.setProperty('color', context.parentColor);
        if (parentValue) {
            outer.style.setProperty(property, parentValue);
        }
        const given = { 'font-size': context.fontSize, 'color': context.color,
            'font-family': context.fontFamily };
        for (const [name, value] of Object.entries(given)) {
            if (name !== property && value) {
                inner.style.setProperty(name, value);
            }
        }
        for (const name of references) {
            inner.style.setProperty(name, context.style.getPropertyValue(name));
        }
        inner.style.setProperty(property, declared);
        let form = null;
        if (inner.style.getPropertyValue(property) !== '' && document.documentElement) {
            try {
                // In the page for the rest of the report (winningDeclarations takes it out).
                if (!host.isConnected) {
                    document.documentElement.appendChild(host);
                }
                form = getComputedStyle(inner).getPropertyValue(property);
            } catch (error) {
                form = null;
            }
        }
        if (key !== null) {
            if (computedForms.size > 2000) {
                computedForms.clear();
            }
            computedForms.set(key, form);
        }
        return form;
    }

    // ---------------------------------------------------------------------------------
    // Shadow trees: an element inside an open shadow root is picked, described and found
    // again across the boundaries. A closed root keeps its insides: its host is picked.

    // Between the host's path and the path inside its shadow root. ">>>" is no CSS
    // combinator, so a path holding it is never taken for a selector of one tree.
    const shadowSeparator = ' >>> ';
    const shadowLabel = '#shadow';

    // The open shadow root the element is in, or null in the document.
    function shadowRootOf(element) {
        const root = element.getRootNode();
        return root instanceof ShadowRoot ? root : null;
    }

    // Its parent element, or its host for an element at the top of a shadow root.
    function composedParent(element) {
        if (element.parentElement) {
            return element.parentElement;
        }
        const parent = element.parentNode;
        return parent instanceof ShadowRoot ? parent.host : null;
    }

    function crossesShadowBoundary(outer, inner) {
        return !inner.parentElement && inner.parentNode instanceof ShadowRoot &&
            inner.parentNode.host === outer;
    }

    // The ::part() rule of the outer tree that reaches the element, when its host sits in
    // the document (a part is styled from the host's own tree).
    function partSelector(element) {
        const root = shadowRootOf(element);
        const names = element.part ? Array.from(element.part) : [];
        if (!root || names.length === 0 || root.host.getRootNode() !== document) {
            return null;
        }
        return exactSelector(root.host) + '::part(' + CSS.escape(names[0]) + ')';
    }

    // The first element of a scope (the document or a shadow root) that the selector
    // names, the bridge's own elements left out.
    function firstIn(scope, selector) {
        let candidates;
        try {
            candidates = scope.querySelectorAll(selector);
        } catch (error) {
            return null;
        }
        for (const candidate of candidates) {
            if (!candidate.closest('[' + uiAttribute + ']')) {
                return candidate;
            }
        }
        return null;
    }

    // The element a selector names: in the document, or through " >>> " into the open shadow
    // root of the element before it. A path step begins at the top of the root, or at an
    // element with an id; a typed one may stand anywhere in the root.
    function firstMatch(selector) {
        const steps = selector.split(/\s*>>>\s*/);
        let element = firstIn(document, steps[0]);
        for (let index = 1; element && index < steps.length; index += 1) {
            const root = element.shadowRoot;
            const step = steps[index];
            element = root ? firstIn(root, ':host > ' + step) || firstIn(root, step) : null;
        }
        return element;
    }

    // What a click landed on: the first element of its composed path, so inside an open
    // shadow root the element itself rather than its host.
    function composedTarget(event) {
        const path = typeof event.composedPath === 'function' ? event.composedPath() : [];
        const first = path.find((node) => node && node.nodeType === Node.ELEMENT_NODE);
        let target = first || event.target;
        if (target && target.nodeType !== Node.ELEMENT_NODE) {
            target = target.parentElement;
        }
        return target || null;
    }

    // Whether a picked element is most likely the host of a closed shadow root: a defined
    // custom element without an open root that shows something its light content does not
    // (a root renders instead of the children it does not slot).
    function hasClosedShadowRoot(element) {
        if (!element.localName.includes('-') || element.shadowRoot || isOwnNode(element) ||
            !safeMatches(element, ':defined')) {
            return false;
        }
        const shown = Array.from(element.getClientRects())
            .some((rect) => rect.width > 0 && rect.height > 0);
        if (!shown) {
            return false;
        }
        for (const child of Array.from(element.childNodes)) {
            if (child.nodeType === Node.ELEMENT_NODE && child.getClientRects().length > 0) {
                return false;
            }
            if (child.nodeType === Node.TEXT_NODE && child.data.trim() !== '') {
                const range = document.createRange();
                range.selectNodeContents(child);
                if (range.getClientRects().length > 0) {
                    return false;
                }
            }
        }
        return true;
    }

    // ---------------------------------------------------------------------------------
    // Shadow-root stylesheets: the <style> blocks, linked and adopted sheets of an open
    // shadow root, each a record like a document's, keyed by its host's path and its place in
    // the root; and the rules of other trees that reach an element: a host's own root's :host
    // rules, a slotted element's ::slotted rules, an element's ::part rules from the tree
    // around its root. Each tree is an encapsulation context of the cascade.

    const treeIdentifiers = new WeakMap();
    let treeIdentifiersGiven = 0;

    // The layers of each shadow root are its own: their names are kept apart from others'.
    function treePrefix(record) {
        if (!record.tree) {
            return [];
        }
        let identifier = treeIdentifiers.get(record.tree);
        if (identifier === undefined) {
            treeIdentifiersGiven += 1;
            identifier = '\u0003tree' + treeIdentifiersGiven;
            treeIdentifiers.set(record.tree, identifier);
        }
        return [identifier];
    }

    // 0 for the document's tree, one more for each shadow root around the tree.
    function treeDepth(root) {
        let depth = 0;
        for (let node = root; node instanceof ShadowRoot; node = node.host.getRootNode()) {
            depth += 1;
        }
        return depth;
    }

    // The records of a shadow root's stylesheets in their order in the cascade: its own
    // sheets in tree order, then its adopted ones (the engine lists those among the root's
    // sheets too).
    function shadowRecords(root) {
        const host = exactSelector(root.host);
        const label = elementLabel(root.host) + ' ▸ ' + shadowLabel + ' ';
        const adopted = Array.from(root.adoptedStyleSheets || []);
        const records = [];
        const add = (record) => {
            const first = records.length;
            records.push(record);
            collectImports(record, records);
            for (let index = first; index < records.length; index += 1) {
                records[index].tree = root;
                records[index].host = host;
            }
        };
        let styles = 0;
        const linkCounts = new Map();
        for (const sheet of Array.from(root.styleSheets)) {
            const node = sheet.ownerNode;
            if (adopted.includes(sheet) || isOwnNode(node)) {
                continue;
            }
            if (node && node.localName === 'style') {
                styles += 1;
                add(makeRecord({
                    id: 'shadow:' + host + '|style:' + styles, kind: 'style',
                    name: label + messages.inline + ' ' + styles, sheet, node, parent: null,
                }));
            } else if (sheet.href) {
                const count = linkCounts.get(sheet.href) || 0;
                linkCounts.set(sheet.href, count + 1);
                add(makeRecord({
                    id: 'shadow:' + host + '|link:' + sheet.href + '#' + count, kind: 'link',
                    name: sheet.href, sheet, node, parent: null,
                }));
            }
        }
        adopted.forEach((sheet, index) => {
            add(makeRecord({
                id: 'shadow:' + host + '|adopted:' + (index + 1), kind: 'adopted',
                name: label + 'adoptedStyleSheets ' + (index + 1), sheet, node: null,
                parent: null,
            }));
        });
        return records;
    }

    // The record of a shadow root's stylesheet with this key: the root of the element its
    // host path names.
    function findShadowRecord(key) {
        if (typeof key !== 'string') {
            return null;
        }
        const marker = key.indexOf('|sheet:shadow:');
        if (marker < 0) {
            return null;
        }
        const id = key.slice(marker + '|sheet:'.length);
        // The host path ends at the first "|" of its own: CSS.escape writes one inside a name
        // as "\|".
        let end = 'shadow:'.length;
        while (end < id.length && !(id[end] === '|' && id[end - 1] !== '\\')) {
            end += 1;
        }
        const host = firstMatch(id.slice('shadow:'.length, end));
        const root = host ? host.shadowRoot : null;
        return root ? shadowRecords(root).find((record) => record.id === id) || null : null;
    }

    function findAnyRecord(key) {
        return findRecord(collectSheets(), key) || findShadowRecord(key);
    }

    // The stylesheets whose rules can reach the element, by the way they reach it: its own
    // tree's (judgeEntry); its shadow root's :host rules when it is a host; the ::slotted
    // rules of each slot it is assigned to; the ::part rules of the tree around its own
    // root. `depth` is each one's encapsulation context.
    function ruleScopes(element, documentRecords) {
        const recordsOf = (tree) => (tree instanceof ShadowRoot ? shadowRecords(tree)
            : documentRecords);
        const root = shadowRootOf(element);
        const scopes = [{ records: recordsOf(root || document), judge: judgeEntry,
            depth: treeDepth(root), own: true }];
        if (element.shadowRoot) {
            scopes.push({ records: shadowRecords(element.shadowRoot), judge: judgeHostEntry,
                depth: treeDepth(element.shadowRoot) });
        }
        for (let slot = element.assignedSlot; slot; slot = slot.assignedSlot) {
            const slotRoot = slot.getRootNode();
            if (slotRoot instanceof ShadowRoot) {
                const assigned = slot;
                scopes.push({
                    records: shadowRecords(slotRoot), depth: treeDepth(slotRoot),
                    judge: (target, entry, variant) =>
                        judgeSlottedEntry(target, assigned, entry, variant),
                });
            }
        }
        if (root && element.part && element.part.length > 0) {
            const outer = root.host.getRootNode();
            scopes.push({
                records: recordsOf(outer), depth: treeDepth(outer),
                judge: (target, entry, variant) =>
                    judgePartEntry(target, root.host, entry, variant),
            });
        }
        return scopes;
    }

    // How a selector that stands for the element relates to it, in the given variant: 'own'
    // (it applies as shown), 'related' (only in another state), or null. A state's selector
    // belongs to its state even while the element is in it by chance.
    function stateVerdict(element, selector, variant) {
        const stripped = stripBranch(selector);
        if (!stripped) {
            return safeMatches(element, selector) ? 'own' : null;
        }
        const pinnedText = stateVariants.includes(variant) ? substituteState(selector, variant)
            : null;
        if (pinnedText && safeMatches(element, pinnedText)) {
            return 'own';
        }
        return safeMatches(element, stripped) ? 'related' : null;
    }

    // A judgement from the branches' verdicts, as judgeEntry gives one.
    function judgeBranches(entry, verdictOf) {
        let own = null;
        let related = false;
        for (const branch of entryBranches(entry)) {
            const verdict = verdictOf(branch.text);
            if (verdict === 'own') {
                own = !own || compareSpecificity(branchSpecificity(branch), own) > 0
                    ? branchSpecificity(branch) : own;
            } else if (verdict === 'related') {
                related = true;
            }
        }
        return judgement(entry, own, null, related);
    }

    // The pseudo-elements a branch's last compound may end in, and the verdict for them.
    function pseudoElementVerdict(verdict, pseudo, variant) {
        if (verdict === null || pseudo === null) {
            return pseudo === null || verdict === null ? verdict : 'related';
        }
        return pseudo === variant ? verdict : 'related';
    }

    // The pieces of a branch: the text before the depth-0 pseudo-element `name` (":host" is
    // looked for as a pseudo-class), its argument, and what follows.
    function splitAtPseudo(branch, name, element) {
        let found = null;
        walkSelector(branch, (kind, at, end, detail) => {
            if (!found && kind === 'pseudo' && detail.depth === 0 && detail.name === name &&
                detail.element === element) {
                found = { at, end };
            }
        });
        if (!found) {
            return null;
        }
        let argument = null;
        let rest = found.end;
        if (branch[found.end] === '(') {
            const close = closingParenthesis(branch, found.end);
            argument = branch.slice(found.end + 1, close);
            rest = close + 1;
        }
        return { before: branch.slice(0, found.at), argument, after: branch.slice(rest) };
    }

    // A branch of the host's own shadow root reaches the host when it is made of :host,
    // :host(selector) and :host-context(selector) alone (with a pseudo-element after them).
    function judgeHostEntry(host, entry, variant) {
        return judgeBranches(entry, (text) => {
            let rest = trimWhiteSpace(text);
            let verdict = 'own';
            while (rest.startsWith(':host')) {
                const context = rest.startsWith(':host-context(');
                const open = context ? ':host-context'.length : ':host'.length;
                if (rest[open] === '(') {
                    const close = closingParenthesis(rest, open);
                    const argument = rest.slice(open + 1, close);
                    let found = null;
                    for (let node = host; node && !found; node = context ? composedParent(node)
                        : null) {
                        found = stateVerdict(node, argument, variant);
                    }
                    if (found === null) {
                        return null;
                    }
                    verdict = found === 'related' ? 'related' : verdict;
                    rest = rest.slice(close + 1);
                } else if (!context && !/^[\w-]/.test(rest.slice(open))) {
                    rest = rest.slice(open);
                } else {
                    return null;
                }
            }
            const pseudo = /^::(before|after)$/.exec(rest);
            if (rest !== '' && !pseudo) {
                return null;
            }
            return pseudoElementVerdict(verdict, pseudo ? pseudo[1] : null, variant);
        });
    }

    // A branch "S::slotted(X)" reaches an element assigned to a slot that S (any element when
    // absent) names in its tree, when X names the element.
    function judgeSlottedEntry(element, slot, entry, variant) {
        return judgeBranches(entry, (text) => {
            const pieces = splitAtPseudo(text, 'slotted', true);
            if (!pieces || pieces.argument === null) {
                return null;
            }
            const before = trimWhiteSpace(pieces.before);
            const slotSelector = before === '' || /[\s>+~]$/.test(pieces.before) ?
                pieces.before + '*' : pieces.before;
            if (!safeMatches(slot, slotSelector)) {
                return null;
            }
            const pseudo = /^::(before|after)$/.exec(trimWhiteSpace(pieces.after));
            if (trimWhiteSpace(pieces.after) !== '' && !pseudo) {
                return null;
            }
            return pseudoElementVerdict(stateVerdict(element, pieces.argument, variant),
                pseudo ? pseudo[1] : null, variant);
        });
    }

    // A branch "H::part(names)" reaches an element of the shadow root of a host that H names
    // in the host's tree, when the element has every one of the part names; states may
    // follow ("::part(title):hover").
    function judgePartEntry(element, host, entry, variant) {
        return judgeBranches(entry, (text) => {
            const pieces = splitAtPseudo(text, 'part', true);
            if (!pieces || pieces.argument === null) {
                return null;
            }
            const names = pieces.argument.trim().split(/\s+/);
            const parts = Array.from(element.part);
            if (!names.every((name) => parts.includes(name))) {
                return null;
            }
            const before = trimWhiteSpace(pieces.before) === '' ? '*' : pieces.before;
            if (!safeMatches(host, before)) {
                return null;
            }
            const after = trimWhiteSpace(pieces.after);
            const pseudo = /^::(before|after)$/.exec(after);
            if (pseudo) {
                return pseudoElementVerdict('own', pseudo[1], variant);
            }
            // What follows the part is the element's own state: tested on the element.
            return after === '' ? 'own' : stateVerdict(element, '*' + after, variant);
        });
    }

    // ---------------------------------------------------------------------------------
    // Describing an element

    function typeSelector(element) {
        return CSS.escape(element.localName);
    }

    function hasUniqueId(element, scope) {
        if (!element.id) {
            return false;
        }
        try {
            return scope.querySelectorAll('#' + CSS.escape(element.id)).length === 1;
        } catch (error) {
            return false;
        }
    }

    // The exact path: from the nearest ancestor with a unique id (or html), with
    // :nth-of-type wherever a parent has several children of the same type. Inside a shadow
    // root it is the host's path and the path inside the root (shadowPath).
    function exactSelector(element) {
        const root = shadowRootOf(element);
        const local = treePath(element, root || document);
        return root ? exactSelector(root.host) + shadowSeparator + local : local;
    }

    // The path within one tree, up to its top: html, or an element at the top of a shadow
    // root, whose siblings are the root's children.
    function treePath(element, scope) {
        const parts = [];
        for (let node = element; node && node.nodeType === Node.ELEMENT_NODE;
            node = node.parentElement) {
            if (hasUniqueId(node, scope)) {
                parts.unshift('#' + CSS.escape(node.id));
                break;
            }
            let part = typeSelector(node);
            const siblings = node.parentElement ? node.parentElement.children
                : node.parentNode instanceof ShadowRoot ? node.parentNode.children : [];
            let position = 0;
            let count = 0;
            for (const sibling of siblings) {
                if (sibling.localName === node.localName &&
                    sibling.namespaceURI === node.namespaceURI) {
                    count += 1;
                    if (sibling === node) {
                        position = count;
                    }
                }
            }
            if (count > 1) {
                part += ':nth-of-type(' + position + ')';
            }
            parts.unshift(part);
        }
        return parts.join(' > ');
    }

    // Short, for pasting into CSS: an element of a component with a part is reached from
    // outside through it.
    function copySelector(element) {
        const root = shadowRootOf(element);
        const part = root ? partSelector(element) : null;
        if (part) {
            return part;
        }
        const classes = Array.from(element.classList);
        if (classes.length === 0) {
            return root ? treePath(element, root) : exactSelector(element);
        }
        return typeSelector(element) + classes.map((name) => '.' + CSS.escape(name)).join('');
    }

    function elementLabel(element) {
        let label = element.localName;
        if (element.id) {
            label += '#' + element.id;
        }
        for (const name of element.classList) {
            label += '.' + name;
        }
        return label;
    }

    // The element and its shadow-including ancestors, outermost first.
    function elementChain(element) {
        const chain = [];
        for (let node = element; node; node = composedParent(node)) {
            chain.unshift(node);
        }
        return chain;
    }

    // The breadcrumb line and the ancestor records of the chain, a shadow boundary marked
    // in both ("x-card ▸ #shadow ▸ h2"); the boundary's record selects nothing.
    function describeChain(chain, element, selector) {
        let breadcrumbs = '';
        const ancestors = [];
        chain.forEach((node, index) => {
            const label = elementLabel(node);
            if (index > 0) {
                const boundary = crossesShadowBoundary(chain[index - 1], node);
                breadcrumbs += boundary ? ' ▸ ' + shadowLabel + ' ▸ ' : ' › ';
                if (boundary) {
                    ancestors.push({ label: shadowLabel });
                }
            }
            breadcrumbs += label;
            ancestors.push({ label, selector: node === element ? selector : exactSelector(node) });
        });
        return { breadcrumbs, ancestors };
    }

    function camelCase(property) {
        return property.replace(/-([a-z])/g, (_, letter) => letter.toUpperCase());
    }

    // The page's own running transitions and animations on the element (or on one of its
    // pseudo-elements): the properties they change, and the end values of the transitions.
    // Right after a state or a rule changes, the computed style is a frame of the way there,
    // while the inspector is about what the rules give.
    function runningAnimations(element, pseudo) {
        const found = { ends: {}, properties: new Set() };
        if (typeof element.getAnimations !== 'function') {
            return found;
        }
        for (const animation of element.getAnimations({ subtree: pseudo !== null })) {
            const effect = animation.effect;
            const running = animation.playState !== 'finished' && animation.playState !== 'idle';
            if (!effect || !running || (effect.pseudoElement || null) !== pseudo) {
                continue;
            }
            const frames = effect.getKeyframes();
            const property = animation.transitionProperty;
            if (typeof property === 'string') {
                found.properties.add(property);
                const last = frames[frames.length - 1];
                const value = last && last[camelCase(property)];
                if (typeof value === 'string' && value !== '') {
                    found.ends[property] = value;
                }
                continue;
            }
            for (const frame of frames) {
                for (const name of Object.keys(frame)) {
                    if (!['offset', 'easing', 'composite', 'computedOffset'].includes(name)) {
                        found.properties.add(name.replace(/[A-Z]/g,
                            (letter) => '-' + letter.toLowerCase()));
                    }
                }
            }
        }
        return found;
    }

    const longhandLists = new Map();

    // The longhands a property sets: itself for a longhand.
    function longhandsOf(property) {
        let list = longhandLists.get(property);
        if (!list) {
            const style = document.createElement('div').style;
            style.setProperty(property, 'initial');
            list = style.length > 0 ? Array.from(style) : [property];
            longhandLists.set(property, list);
        }
        return list;
    }

    // The element's computed style and the inspected properties' values, a running
    // transition's end value in place of the frame it is at.
    function computedValues(element, variant) {
        const pseudo = pseudoElementVariants.includes(variant) ? '::' + variant : null;
        const style = getComputedStyle(element, pseudo);
        const running = runningAnimations(element, pseudo);
        const values = {};
        for (const property of inspectedProperties) {
            values[property] = Object.prototype.hasOwnProperty.call(running.ends, property)
                ? running.ends[property]
                : style.getPropertyValue(property);
        }
        const animated = (property) => running.properties.size > 0 &&
            longhandsOf(property).some((longhand) => running.properties.has(longhand));
        return { style, values, animated };
    }

    // ---------------------------------------------------------------------------------
    // Reports

    const state = {
        documentID: randomIdentifier(),
        serial: 0,
        selected: null,
        selectedPath: '',
        editing: false,
        spacing: false,
        variant: 'normal',
        revealVariant: false,
        enabled: true,
        // The user typed into a form of the page (the application keeps such a page awake).
        userInput: false,
    };

    let reportQueue = Promise.resolve();

    // Only the user's own typing counts: scripts that fill fields fire no trusted input.
    document.addEventListener('input', guarded((event) => {
        if (event.isTrusted) {
            state.userInput = true;
        }
    }), { capture: true, passive: true });

    function post(report) {
        report.page = location.href;
        report.documentID = state.documentID;
        state.serial += 1;
        report.serial = state.serial;
        window.webkit.messageHandlers.quarnet.postMessage(report);
    }

    // The selected element, found again by its path when the page replaced it.
    function currentSelection() {
        if (state.selected && state.selected.isConnected) {
            return state.selected;
        }
        if (!state.selectedPath) {
            return null;
        }
        const found = firstMatch(state.selectedPath);
        state.selected = found;
        return found;
    }

    function buildReport(element, options) {
        // The page may have replaced the element since its state was pinned.
        if (stateVariants.includes(state.variant) && !pinned.elements.includes(element)) {
            pinState(state.variant);
        }
        const records = collectSheets();
        const selector = exactSelector(element);
        const described = describeChain(elementChain(element), element, selector);
        const variant = state.variant;
        const computed = computedValues(element, variant);
        const scopes = ruleScopes(element, records.concat(userRecords()));
        const report = {
            selector,
            variant,
            copySelector: copySelector(element),
            values: computed.values,
            ...describeMatches(element, scopes, variant, computed),
            breadcrumbs: described.breadcrumbs,
            blocked: records.filter((record) => !record.rulesReadable).length,
            // The page's stylesheets, and those of the shadow roots that style the element.
            sources: records.concat(shadowSheets(scopes)).map(publicSource),
            ancestors: described.ancestors,
            inlineStyle: element.getAttribute('style') || '',
            revealSelection: options.revealSelection === true,
            revealVariant: false,
        };
        if (state.revealVariant) {
            report.revealVariant = true;
            state.revealVariant = false;
        }
        const root = shadowRootOf(element);
        if (root) {
            report.shadow = { host: exactSelector(root.host) };
            const part = partSelector(element);
            if (part) {
                report.shadow.partSelector = part;
            }
        }
        if (options.closedShadow) {
            report.closedShadow = true;
        }
        if (options.contextMenu) {
            report.contextMenu = true;
            report.x = options.x;
            report.y = options.y;
        }
        return report;
    }

    // The report can leave out the cascade, for the benchmark that measures what it costs.
    const reportOptions = { cascade: true };

    // The rules that match the element, the user's own included, in cascade order, and the
    // match each inspected property's value comes from.
    // The records of the shadow roots' stylesheets among the scopes.
    function shadowSheets(scopes) {
        const found = [];
        for (const scope of scopes) {
            for (const record of scope.records) {
                if (record.tree && !found.some((other) => other.key === record.key)) {
                    found.push(record);
                }
            }
        }
        return found;
    }

    function describeMatches(element, scopes, variant, computed) {
        const all = [].concat(...scopes.map((scope) => scope.records));
        const matches = matchingRules(element, scopes, variant);
        if (!reportOptions.cascade) {
            return { matches: matches.map(matchRecord), winners: {} };
        }
        try {
            const attribute = styleAttributeMatch(element, variant);
            if (attribute) {
                matches.push(attribute);
            }
            const ordered = cascadeOrderOf(matches, all);
            return {
                matches: ordered.map(matchRecord),
                winners: winningDeclarations(ordered, element, variant, computed),
            };
        } catch (error) {
            // The page's matches still report, as the page has them.
            reportInternalError(error);
            return { matches: matches.filter((match) => !match.inline).map(matchRecord),
                winners: {} };
        }
    }

    // Reports are built once the texts of the page's stylesheets are at hand (the first
    // report of a page may wait for them) and are posted in the order they were asked for.
    function requestReport(options = {}) {
        const wanted = options.element || null;
        reportQueue = reportQueue.then(async () => {
            await Promise.all(pendingTexts(collectSheets()));
            const element = wanted && wanted.isConnected ? wanted : currentSelection();
            if (!element) {
                return;
            }
            post(buildReport(element, options));
        }).catch(reportInternalError);
        return reportQueue;
    }

    function selectElement(element) {
        stopAwaitingSelection();
        if (state.selected !== element) {
            unpinState();
            state.variant = 'normal';
        }
        state.selected = element;
        state.selectedPath = exactSelector(element);
        overlay.render();
    }

    // ---------------------------------------------------------------------------------
    // Override CSS and virtual copies

    // The override CSS as the application last sent it, under the token that names it; its
    // <style> element's text lags behind while declarations were changed in place
    // (textStale), and pairing caches which CSSOM rule each of its rules made.
    const override = {
        css: '', token: null, style: null, adopted: null, importsDropped: false,
        textStale: false, pairing: null,
    };
    const virtuals = new Map();
    let inlineStylesBlocked = false;
    let importNoteShown = false;

    function lastPageSheetOwner() {
        const sheets = document.styleSheets;
        for (let index = sheets.length - 1; index >= 0; index -= 1) {
            const node = sheets[index].ownerNode;
            if (node && !isOwnNode(node)) {
                return node;
            }
        }
        return null;
    }

    // Keeps the override <style> after every page stylesheet in document order.
    function placeOverrideStyle(style) {
        const last = lastPageSheetOwner();
        const placed = style.isConnected && (!last ||
            (last.compareDocumentPosition(style) & Node.DOCUMENT_POSITION_FOLLOWING));
        if (placed) {
            return;
        }
        if (override.textStale) {
            // A moved <style> reads its rules from its text again, which must hold the
            // declarations changed in place or appended.
            forgetAppended();
            style.remove();
            style.textContent = override.css;
            override.textStale = false;
        }
        const head = document.head;
        if (head && (!last || head.contains(last))) {
            head.appendChild(style);
        } else {
            document.documentElement.appendChild(style);
        }
    }

    function removeOverride() {
        forgetAppended();
        watchLateSheets(false);
        if (override.style) {
            override.style.remove();
        }
        removeAdoptedOverride();
    }

    // Scripts that add styles and lazily linked stylesheets put page sheets after the
    // override <style> once it is in place; it is moved back behind them before the next
    // paint, at most once a frame, so that a page which keeps a sheet of its own last costs a
    // move a frame and never a busy loop. Adopted sheets follow every document sheet already
    // and need no watching.
    const lateSheets = { observer: null, frame: 0 };

    function addsPageStyle(node) {
        if (node.nodeType !== Node.ELEMENT_NODE || isOwnNode(node)) {
            return false;
        }
        return node.localName === 'style' ||
            (node.firstElementChild !== null && node.querySelector('style') !== null);
    }

    // A link's sheet joins the document only once it has loaded, whenever it was inserted
    // (or its rel became "stylesheet").
    const onLinkedSheetLoad = guarded((event) => {
        const target = event.target;
        if (target && target.localName === 'link' && target.sheet && !isOwnNode(target)) {
            scheduleLateSheets();
        }
    });

    function scheduleLateSheets() {
        if (!lateSheets.frame) {
            lateSheets.frame = requestAnimationFrame(guarded(() => {
                lateSheets.frame = 0;
                if (override.style && override.style.isConnected) {
                    placeOverrideStyle(override.style);
                }
                // A moved <style> has a new sheet, without the pinned state's rewrites; the
                // new page sheet has rules of its own for the selection.
                afterStyleChange();
                if (currentSelection()) {
                    requestReport({});
                }
            }));
        }
    }

    function watchLateSheets(on) {
        if (on === !!lateSheets.observer) {
            return;
        }
        if (on) {
            lateSheets.observer = new MutationObserver(guarded((records) => {
                if (records.some((record) => Array.from(record.addedNodes).some(addsPageStyle))) {
                    scheduleLateSheets();
                }
            }));
            lateSheets.observer.observe(document.documentElement, {
                childList: true, subtree: true,
            });
            document.addEventListener('load', onLinkedSheetLoad, { capture: true, passive: true });
            return;
        }
        lateSheets.observer.disconnect();
        lateSheets.observer = null;
        document.removeEventListener('load', onLinkedSheetLoad, { capture: true, passive: true });
        if (lateSheets.frame) {
            cancelAnimationFrame(lateSheets.frame);
            lateSheets.frame = 0;
        }
    }

    function removeAdoptedOverride() {
        if (override.adopted && document.adoptedStyleSheets.includes(override.adopted)) {
            document.adoptedStyleSheets =
                document.adoptedStyleSheets.filter((sheet) => sheet !== override.adopted);
        }
    }

    function hasImportRules(text) {
        return scanText(text).statements.some((statement) => /^@import\b/i.test(statement));
    }

    // Under a policy that blocks inline styles, a constructable sheet still applies, after
    // every document sheet; it cannot hold @import rules.
    function applyAdoptedOverride(css) {
        if (typeof CSSStyleSheet !== 'function' || !('adoptedStyleSheets' in document)) {
            return false;
        }
        if (!override.adopted) {
            override.adopted = new CSSStyleSheet();
        }
        override.adopted.replaceSync(css);
        const adopted = document.adoptedStyleSheets;
        if (adopted[adopted.length - 1] !== override.adopted) {
            document.adoptedStyleSheets =
                adopted.filter((sheet) => sheet !== override.adopted).concat([override.adopted]);
        }
        override.importsDropped = hasImportRules(css);
        if (override.importsDropped && !importNoteShown) {
            importNoteShown = true;
            console.info('[quarnet] @import rules of the added CSS are ignored on this page ' +
                '(its content security policy blocks inline styles).');
        }
        return true;
    }

    function applyOverride(css, enabled, token) {
        // The text given holds every change the appended sheets carried.
        forgetAppended();
        state.enabled = enabled !== false;
        override.css = typeof css === 'string' ? css : String(css ?? '');
        override.token = token === undefined ? null : token;
        override.pairing = null;
        syncAllVirtuals();
        if (!state.enabled || override.css === '') {
            removeOverride();
            override.importsDropped = false;
            afterStyleChange();
            return true;
        }
        let applied = false;
        if (!inlineStylesBlocked) {
            if (!override.style) {
                override.style = document.createElement('style');
                override.style.setAttribute(uiAttribute, 'override');
                watchImports(override.style);
            }
            if (override.textStale || override.style.textContent !== override.css) {
                override.style.textContent = override.css;
                override.textStale = false;
            }
            placeOverrideStyle(override.style);
            if (override.style.sheet) {
                removeAdoptedOverride();
                override.importsDropped = false;
                watchLateSheets(true);
                applied = true;
            } else {
                inlineStylesBlocked = true;
                override.style.remove();
            }
        }
        if (!applied) {
            applied = applyAdoptedOverride(override.css);
        }
        afterStyleChange();
        return applied;
    }

    function activeVirtual(key) {
        const entry = virtuals.get(key);
        return entry && entry.style.isConnected && entry.style.sheet ? entry : null;
    }

    // A copy shows only while the changes are on; the page's own sheet shows otherwise.
    function syncVirtual(entry) {
        const copy = entry.style.sheet;
        const original = entry.originalNode.sheet;
        if (copy) {
            copy.disabled = !state.enabled || entry.pageDisabled;
        }
        if (original) {
            original.disabled =
                entry.pageDisabled || (state.enabled && !!copy && !entry.importsPending);
        }
    }

    function syncAllVirtuals() {
        for (const entry of virtuals.values()) {
            syncVirtual(entry);
        }
    }

    // A copy of a linked sheet resolves its relative addresses where the sheet came from.
    function rebasedText(record, text) {
        const loaded = record.href ? textCache.get(record.href) : null;
        const base = loaded && loaded.done && loaded.text !== null ? loaded.url : record.href;
        return record.kind === 'link' ? rebaseURLs(text, base) : text;
    }

    function setVirtual(key, text, token) {
        if (typeof text !== 'string') {
            return false;
        }
        const record = findAnyRecord(key);
        if (!record || record.imported || !record.node || !record.node.isConnected) {
            return false;
        }
        if (inlineStylesBlocked) {
            return false;
        }
        let entry = virtuals.get(record.key);
        if (!entry || entry.originalNode !== record.node) {
            if (entry) {
                removeVirtual(entry);
            }
            const style = document.createElement('style');
            style.setAttribute(uiAttribute, 'virtual');
            entry = {
                key: record.key, originalNode: record.node, style, text: null, token: null,
                textStale: false, pairing: null, importsPending: false, importsTimer: 0,
                // A sheet the page keeps off (an alternate one, or one a script disabled)
                // stays off, copy and original alike.
                pageDisabled: !!(record.originalSheet && record.originalSheet.disabled),
            };
            holdOriginalWhileImporting(entry);
            watchImports(style);
        }
        const rebased = rebasedText(record, text);
        if (entry.textStale || entry.style.textContent !== rebased) {
            entry.style.textContent = rebased;
            entry.textStale = false;
            entry.pairing = null;
            if (/@import/i.test(rebased)) {
                entry.importsPending = true;
                clearTimeout(entry.importsTimer);
                entry.importsTimer = setTimeout(entry.importsSettled, importWaitLimit);
            }
        }
        const media = record.node.getAttribute('media');
        if (media) {
            entry.style.setAttribute('media', media);
        } else {
            entry.style.removeAttribute('media');
        }
        if (record.node.nextSibling !== entry.style) {
            record.node.after(entry.style);
        }
        if (!entry.style.sheet) {
            inlineStylesBlocked = true;
            removeVirtual(entry);
            return false;
        }
        entry.text = text;
        entry.token = token === undefined ? null : token;
        virtuals.set(record.key, entry);
        syncVirtual(entry);
        afterStyleChange();
        return true;
    }

    // A sheet applies none of its rules until its @imports have arrived, so a copy that
    // imports would leave the page unstyled for a moment if the original gave way at once:
    // the original stays on beneath it until then (the copy comes after it and wins).
    const importWaitLimit = 5000;
    function holdOriginalWhileImporting(entry) {
        entry.importsSettled = () => {
            clearTimeout(entry.importsTimer);
            if (!entry.importsPending) {
                return;
            }
            entry.importsPending = false;
            if (virtuals.get(entry.key) === entry) {
                syncVirtual(entry);
                afterStyleChange();
            }
        };
        entry.style.addEventListener('load', entry.importsSettled);
        entry.style.addEventListener('error', entry.importsSettled);
    }

    function removeVirtual(entry) {
        clearTimeout(entry.importsTimer);
        entry.style.remove();
        virtuals.delete(entry.key);
        const original = entry.originalNode.sheet;
        if (original) {
            original.disabled = entry.pageDisabled;
        }
    }

    // A sheet that imports others applies only once they have arrived, after the call that
    // set it has returned: the selection is described again then.
    function watchImports(style) {
        style.addEventListener('load', () => {
            if (/@import/i.test(style.textContent)) {
                refresh();
            }
        });
    }

    function afterStyleChange() {
        if (state.variant !== 'normal') {
            pinState(state.variant);
        }
        overlay.render();
    }

    // ---------------------------------------------------------------------------------
    // Changes to the texts the page holds. The application sends the override CSS and each
    // virtual copy whole once per document, then only what changed against the text it last
    // sent (named by a token). A change that stays inside declaration blocks whose rules keep
    // their structure sets those rules' declarations through the CSSOM, so the engine does
    // not read the whole text again; any other change, and any doubt about which CSSOM rule a
    // text rule made, replaces the text as a whole.

    // The text with the splices ([location, length, text], ascending) made; null when they
    // do not fit it.
    function splicedText(text, splices) {
        if (!Array.isArray(splices)) {
            return null;
        }
        let result = '';
        let copied = 0;
        for (const splice of splices) {
            const [location, length, inserted] = Array.isArray(splice) ? splice : [];
            if (!Number.isInteger(location) || !Number.isInteger(length) ||
                typeof inserted !== 'string' || location < copied || length < 0 ||
                location + length > text.length) {
                return null;
            }
            result += text.slice(copied, location) + inserted;
            copied = location + length;
        }
        return result + text.slice(copied);
    }

    // Which CSSOM rule each rule of a text made, by the text rule's place (null where the
    // engine dropped it or where the pairing is in doubt), and the bodies of the text's rules
    // to check each change against.
    function rulePairing(sheet, text) {
        const analysis = analyseText(text);
        // The editor names the rules of allRules, which come first; nested rules are not
        // changed on their own.
        const count = analysis.rules.filter((rule) => rule.written === undefined).length;
        const owners = analysis.rules.slice(0, count).map(() => null);
        for (const entry of alignEntries(styleEntries(sheet), analysis)) {
            if (entry.textRule && entry.exact && entry.textRule.index < count &&
                entry.moreStyles.length === 0) {
                owners[entry.textRule.index] = entry.rule;
            }
        }
        return {
            sheet, owners, bodies: analysis.rules.slice(0, count).map((rule) => rule.body.slice()),
        };
    }

    // Gives the changed rules their new bodies (write receives each CSSOM rule with its body).
    // False, with nothing changed, when the page's reading of the text does not agree with the
    // change.
    function setDeclarations(holder, text, sheet, change, write) {
        const { splices, rules, count } = change;
        if (!sheet || !Array.isArray(rules) || !Array.isArray(splices) ||
            rules.length !== splices.length) {
            return false;
        }
        if (!holder.pairing || holder.pairing.sheet !== sheet) {
            holder.pairing = rulePairing(sheet, text);
        }
        const { owners, bodies } = holder.pairing;
        if (owners.length !== count) {
            return false;
        }
        const agrees = rules.every((rule, index) => owners[rule] && bodies[rule] &&
            bodies[rule][0] === splices[index][0] && bodies[rule][1] === splices[index][1]);
        if (!agrees) {
            return false;
        }
        write(rules.map((rule, index) => ({ rule: owners[rule], body: splices[index][2] })));
        // The bodies after a changed one move by what the changes before them added.
        let delta = 0;
        let changed = 0;
        for (let rule = rules.length ? rules[0] : bodies.length; rule < bodies.length; rule += 1) {
            if (changed < rules.length && rules[changed] === rule) {
                const inserted = splices[changed][2].length;
                bodies[rule] = [bodies[rule][0] + delta, inserted];
                delta += inserted - splices[changed][1];
                changed += 1;
            } else if (delta !== 0) {
                bodies[rule] = [bodies[rule][0] + delta, bodies[rule][1]];
            }
        }
        return true;
    }

    // ---------------------------------------------------------------------------------
    // Declarations of the override changed by appending. WebKit restyles every element after
    // any change of an active sheet's contents, one declaration's included, but only what an
    // added sheet's rules match when a sheet comes after all the others. So a change of one
    // rule of the override that only gives properties new values (or adds some) goes into a
    // small <style> after the override: the rule's selector with the changed declarations,
    // then, in their order, a copy of each later rule that may compete with one appended
    // before it (it declares a property of the same family, their specificities may tie and
    // an element may match both), with those declarations. Every declaration of those
    // families then keeps its order in the cascade, and the page is styled as by the change
    // made in the rule. The rule gets its body (and the small sheets go) once typing pauses,
    // once the page's elements change (what matches what may change with them), before a
    // state is pinned and before any other change; meanwhile the reports read the rule's
    // declarations with the waiting ones.
    const appendedLimit = 64;
    const appendedCopyLimit = 256;
    const appendedSettleDelay = 1500;
    const appended = {
        styles: [], pending: new Map(), copied: new Set(), timer: 0, observer: null, probe: null,
    };

    // Pseudo-classes that only the document's elements and attributes decide: a mutation
    // observer sees them change. Any other one (a state, a form's validity) may change unseen.
    const structuralPseudoClasses = new Set([
        'root', 'empty', 'first-child', 'last-child', 'only-child', 'first-of-type',
        'last-of-type', 'only-of-type', 'nth-child', 'nth-last-child', 'nth-of-type',
        'nth-last-of-type', 'not', 'is', 'where', 'matches', '-webkit-any', 'has', 'lang', 'dir',
        'scope',
    ]);

    function branchHasPseudoElement(branch) {
        let found = false;
        walkSelector(branch, (kind, at, end, detail) => {
            found = found || (kind === 'pseudo' && detail.depth === 0 && (detail.element ||
                strippedPseudoElements.has(detail.name) ||
                detail.name === 'first-line' || detail.name === 'first-letter'));
        });
        return found;
    }

    // The branches of a selector that style elements themselves, not a pseudo-element's box.
    function elementBranches(selector) {
        return selectorBranches(selector).filter((branch) => !branchHasPseudoElement(branch));
    }

    // A selector matching at least what the branches may match while the document stays as
    // it is: plain state pseudo-classes become "any state"; null when a state stands where
    // that cannot be said (inside :not() and the like).
    function stateFreeSelector(branches) {
        let known = true;
        for (const branch of branches) {
            walkSelector(branch, (kind, at, end, detail) => {
                if (kind === 'pseudo' && !structuralPseudoClasses.has(detail.name) &&
                    (detail.depth !== 0 || detail.functional)) {
                    known = false;
                }
            });
        }
        if (!known) {
            return null;
        }
        const isState = (detail) => detail.depth === 0 && !detail.functional && !detail.element &&
            !structuralPseudoClasses.has(detail.name);
        return branches.map((branch) => stripBranch(branch, isState) || branch).join(', ');
    }

    // Properties that compete in the cascade share a family: a shorthand's longhands are listed
    // one by one, and logical properties compete with their physical twins.
    function propertyFamily(property) {
        if (property.startsWith('--')) {
            return property;
        }
        const name = property.replace(/^-(webkit|moz|ms|o)-/, '');
        if (/^(top|right|bottom|left|inset)(-|$)/.test(name)) {
            return 'inset';
        }
        if (/^((min|max)-)?(width|height|inline-size|block-size)$/.test(name)) {
            return 'size';
        }
        return name.split('-')[0];
    }

    function specificityRange(branches) {
        let low = null;
        let high = null;
        for (const each of branches.map(selectorSpecificity)) {
            low = !low || compareSpecificity(each, low) < 0 ? each : low;
            high = !high || compareSpecificity(each, high) > 0 ? each : high;
        }
        return { low, high };
    }

    // What the competition checks read of an entry's selector, kept with the entry.
    function selectorFacts(entry) {
        if (!entry.facts) {
            const branches = elementBranches(entry.selectorText);
            entry.facts = {
                branches,
                range: specificityRange(branches),
                stateFree: branches.length > 0 ? stateFreeSelector(branches) : null,
            };
        }
        return entry.facts;
    }

    function declaresFamily(style, families) {
        for (let index = 0; index < style.length; index += 1) {
            if (families.has(propertyFamily(style[index]))) {
                return true;
            }
        }
        return false;
    }

    // Whether a later rule may take one of the families from an earlier one in the cascade:
    // it declares one, their ranks may tie, and an element may match both. elementsOf gives
    // the elements a state-free selector matches (null when it cannot tell).
    function mayCompete(earlier, later, families, elementsOf) {
        // A pseudo-element's rules style another box than the rule's elements.
        const theirs = selectorFacts(later);
        if (theirs.branches.length === 0 || !declaresFamily(entryStyle(later), families)) {
            return false;
        }
        const mine = selectorFacts(earlier);
        if (compareSpecificity(theirs.range.low, mine.range.high) > 0 ||
            compareSpecificity(theirs.range.high, mine.range.low) < 0) {
            return false; // one always outranks the other, wherever it stands
        }
        if (mine.stateFree === null || theirs.stateFree === null) {
            return true;
        }
        const elements = elementsOf(mine.stateFree);
        try {
            if (elements !== null && elements.length <= 64) {
                return elements.some((element) => element.matches(theirs.stateFree));
            }
            return document.querySelector(
                ':is(' + mine.stateFree + '):is(' + theirs.stateFree + ')') !== null;
        } catch (error) {
            return true;
        }
    }

    // The declarations of a style in the families, as text.
    function familyDeclarations(style, families) {
        const declarations = [];
        for (let index = 0; index < style.length; index += 1) {
            const property = style[index];
            if (families.has(propertyFamily(property))) {
                const priority = style.getPropertyPriority(property);
                declarations.push(property + ': ' + style.getPropertyValue(property) +
                    (priority ? ' !' + priority : ''));
            }
        }
        return declarations;
    }

    // The declarations a body gives, read by the engine away from the page.
    function parsedBody(body) {
        if (typeof CSSStyleSheet !== 'function') {
            return null;
        }
        try {
            if (!appended.probe) {
                appended.probe = new CSSStyleSheet();
            }
            appended.probe.replaceSync('*{' + body + '}');
            const rules = appended.probe.cssRules;
            const only = rules.length === 1 ? rules[0] : null;
            return only instanceof CSSStyleRule && !(only.cssRules && only.cssRules.length)
                ? only.style : null;
        } catch (error) {
            return null;
        }
    }

    // The declarations of the new body that differ from those in force, or null when the
    // change takes a declaration away, lowers a priority or cannot be read value by value.
    function changedDeclarations(current, next) {
        for (let index = 0; index < current.length; index += 1) {
            const property = current[index];
            if (next.getPropertyValue(property) === '' ||
                (current.getPropertyPriority(property) === 'important' &&
                    next.getPropertyPriority(property) !== 'important')) {
                return null;
            }
        }
        const changed = [];
        for (let index = 0; index < next.length; index += 1) {
            const property = next[index];
            const value = next.getPropertyValue(property);
            // A longhand of a shorthand with var() has no value of its own to compare.
            if (value === '') {
                return null;
            }
            const priority = next.getPropertyPriority(property);
            if (value !== current.getPropertyValue(property) ||
                priority !== current.getPropertyPriority(property)) {
                changed.push(property + ': ' + value + (priority ? ' !' + priority : ''));
            }
        }
        return changed;
    }

    // The last sheet the document's elements own is the one given.
    function isLastSheet(sheet) {
        const sheets = document.styleSheets;
        for (let index = sheets.length - 1; index >= 0; index -= 1) {
            if (sheets[index].ownerNode) {
                return sheets[index] === sheet;
            }
        }
        return false;
    }

    // The override's entries in cascade order, kept with the pairing of its text.
    function overrideEntries(sheet) {
        const pairing = override.pairing;
        if (pairing && pairing.sheet === sheet && pairing.entries) {
            return pairing.entries;
        }
        const entries = styleEntries(sheet);
        const index = {
            list: entries, places: new Map(entries.map((entry, at) => [entry.rule, at])),
        };
        if (pairing && pairing.sheet === sheet) {
            pairing.entries = index;
        }
        return index;
    }

    function isPlainRule(entry) {
        const rule = entry.rule;
        return !rule.parentRule && entry.groups.length === 0 && entry.moreStyles.length === 0 &&
            !(rule.cssRules && rule.cssRules.length > 0);
    }

    // The appended rules that give the rule its changed declarations in its place in the
    // cascade: the rule with them, then, in their order, a copy of every later rule that may
    // compete with one appended before it, with its declarations of the same families. Null
    // when that cannot be said.
    function appendedRulesFor(sheet, rule, changed, families) {
        const { list, places } = overrideEntries(sheet);
        const place = places.get(rule);
        // A rule copied after another's change keeps its old declarations there.
        if (place === undefined || !isPlainRule(list[place]) || appended.copied.has(rule) ||
            selectorFacts(list[place]).branches.length !==
                selectorBranches(list[place].selectorText).length) {
            return null;
        }
        const found = new Map();
        const elementsOf = (selector) => {
            if (!found.has(selector)) {
                let elements = null;
                try {
                    elements = Array.from(document.querySelectorAll(selector));
                } catch (error) {
                    elements = null;
                }
                found.set(selector, elements);
            }
            return found.get(selector);
        };
        const chain = [list[place]];
        const rules = [{ rule, text: rule.selectorText + ' { ' + changed.join('; ') + ' }' }];
        for (let later = place + 1; later < list.length; later += 1) {
            const entry = list[later];
            if (!chain.some((earlier) => mayCompete(earlier, entry, families, elementsOf))) {
                continue;
            }
            // Past a few hundred copies the engine's full restyle is the cheaper road.
            if (!isPlainRule(entry) || chain.length >= appendedCopyLimit) {
                return null;
            }
            chain.push(entry);
            rules.push({
                rule: entry.rule,
                copy: true,
                text: entry.rule.selectorText + ' { ' +
                    familyDeclarations(entryStyle(entry), families).join('; ') + ' }',
            });
        }
        return rules;
    }

    // Appends the changed declarations of the targets (one rule's at most); false, with
    // nothing done, when they cannot be changed that way.
    function appendDeclarations(sheet, targets) {
        const last = appended.styles.length > 0
            ? appended.styles[appended.styles.length - 1] : override.style;
        if (!override.style || sheet !== override.style.sheet || state.variant !== 'normal' ||
            pinned.state || appended.styles.length >= appendedLimit || !last.sheet ||
            !isLastSheet(last.sheet)) {
            return false;
        }
        let appendedRules = [];
        for (const { rule, body } of targets) {
            const place = overrideEntries(sheet).places.get(rule);
            const next = place === undefined ? null : parsedBody(body);
            const current = next ? entryStyle(overrideEntries(sheet).list[place]) : null;
            const changed = current ? changedDeclarations(current, next) : null;
            if (changed === null || (changed.length > 0 && appendedRules.length > 0)) {
                return false;
            }
            if (changed.length === 0) {
                continue;
            }
            const families = new Set(changed.map((text) =>
                propertyFamily(text.slice(0, text.indexOf(':')))));
            appendedRules = appendedRulesFor(sheet, rule, changed, families);
            if (appendedRules === null) {
                return false;
            }
        }
        if (appendedRules.length > 0) {
            const added = document.createElement('style');
            added.setAttribute(uiAttribute, 'appended');
            added.textContent = appendedRules.map((each) => each.text).join('\n');
            last.after(added);
            const rules = rulesOf(added.sheet);
            if (!rules || rules.length !== appendedRules.length) {
                added.remove();
                return false;
            }
            appended.styles.push(added);
            const changedRule = appendedRules[0].rule;
            const waiting = appended.pending.get(changedRule);
            if (waiting) {
                waiting.styles.push(rules[0].style);
            } else {
                appended.pending.set(changedRule, { body: null, styles: [rules[0].style] });
            }
            for (const each of appendedRules.slice(1)) {
                appended.copied.add(each.rule);
            }
        }
        // Every changed body is written into its rule when they settle, so that the sheet then
        // holds what the text gives, declarations in their order.
        for (const { rule, body } of targets) {
            const waiting = appended.pending.get(rule);
            if (waiting) {
                waiting.body = body;
            } else {
                appended.pending.set(rule, { body, styles: [] });
            }
        }
        watchAppended();
        return true;
    }

    function writeOverrideBodies(targets) {
        if (appendDeclarations(override.style ? override.style.sheet : null, targets)) {
            return;
        }
        settleAppended();
        for (const { rule, body } of targets) {
            rule.style.cssText = body;
        }
    }

    // The document changed in a way that may change what matches what.
    function isPageMutation(record) {
        const inOwn = (node) => {
            const element = node && node.nodeType === Node.ELEMENT_NODE
                ? node : node && node.parentElement;
            return !!element && element.closest('[' + uiAttribute + ']') !== null;
        };
        if (record.type === 'attributes') {
            return !inOwn(record.target) && !record.attributeName.startsWith('data-quarnet-');
        }
        return Array.from(record.addedNodes).concat(Array.from(record.removedNodes))
            .some((node) => !isOwnNode(node) && !inOwn(record.target));
    }

    function watchAppended() {
        clearTimeout(appended.timer);
        appended.timer = setTimeout(guarded(settleAppended), appendedSettleDelay);
        if (!appended.observer && appended.pending.size > 0) {
            appended.observer = new MutationObserver(guarded((records) => {
                if (records.some(isPageMutation)) {
                    settleAppended();
                }
            }));
            appended.observer.observe(document.documentElement, {
                childList: true, subtree: true, attributes: true,
            });
        }
    }

    function forgetAppended() {
        clearTimeout(appended.timer);
        appended.timer = 0;
        if (appended.observer) {
            appended.observer.disconnect();
            appended.observer = null;
        }
        for (const style of appended.styles) {
            style.remove();
        }
        appended.styles = [];
        appended.pending.clear();
        appended.copied.clear();
    }

    // The waiting bodies written into their rules, and the appended sheets gone.
    function settleAppended() {
        if (appended.pending.size === 0 && appended.styles.length === 0) {
            return;
        }
        for (const [rule, waiting] of appended.pending) {
            if (waiting.body !== null) {
                rule.style.cssText = waiting.body;
            }
        }
        forgetAppended();
    }

    function appliedOverrideSheet() {
        if (override.style && override.style.isConnected && override.style.sheet) {
            return override.style.sheet;
        }
        if (override.adopted && document.adoptedStyleSheets.includes(override.adopted)) {
            return override.adopted;
        }
        return null;
    }

    function changeOverride(change) {
        if (override.token !== change.from) {
            return 'stale';
        }
        const text = splicedText(override.css, change.splices);
        if (text === null) {
            return 'stale';
        }
        const enabled = change.enabled !== false;
        const sheet = appliedOverrideSheet();
        if (enabled && state.enabled && sheet && override.css !== '' && text !== '' &&
            setDeclarations(override, override.css, sheet, change, writeOverrideBodies)) {
            override.textStale = override.textStale ||
                (override.style !== null && sheet === override.style.sheet);
            override.css = text;
            override.token = change.to;
            overlay.render();
            return true;
        }
        return applyOverride(text, enabled, change.to);
    }

    function changeVirtual(key, change) {
        const record = findRecord(collectSheets(), key);
        const entry = record ? virtuals.get(record.key) : null;
        if (!entry || entry.token !== change.from || typeof entry.text !== 'string') {
            return 'stale';
        }
        const text = splicedText(entry.text, change.splices);
        if (text === null) {
            return 'stale';
        }
        const sheet = activeVirtual(record.key) && record.node === entry.originalNode &&
            record.node.nextSibling === entry.style ? entry.style.sheet : null;
        const write = (targets) => targets.forEach(({ rule, body }) => {
            rule.style.cssText = rebasedText(record, body);
        });
        if (!sheet || !setDeclarations(entry, entry.text, sheet, change, write)) {
            return setVirtual(key, text, change.to);
        }
        // The reports' reading of the copy holds too: its rules kept their selectors.
        const index = sheetIndexes.get(sheet);
        if (index && index.text === entry.text) {
            index.text = text;
        }
        entry.text = text;
        entry.textStale = true;
        entry.token = change.to;
        overlay.render();
        return true;
    }

    function changeText(key, change) {
        if (!change || typeof change !== 'object') {
            return false;
        }
        return key === null ? changeOverride(change) : changeVirtual(key, change);
    }

    // Relative URLs of a copy resolve against the page, not the stylesheet it copies, so
    // they are made absolute against the stylesheet's address. Only url(), the string of an
    // @import and the strings inside image-set() are addresses; comments and other strings
    // stay as written.
    function rebaseURLs(text, base) {
        if (!base) {
            return text;
        }
        let result = '';
        let copied = 0;
        let importPending = false;
        const functions = [];
        const replace = (start, end, address, asFunction) => {
            const absolute = absoluteURL(address, base);
            if (absolute !== null) {
                const replacement = asFunction ? 'url(' + absolute + ')' : absolute;
                result += text.slice(copied, start) + replacement;
                copied = end;
            }
        };
        let index = 0;
        while (index < text.length) {
            const character = text[index];
            if (character === '/' && text[index + 1] === '*') {
                const close = text.indexOf('*/', index + 2);
                index = close < 0 ? text.length : close + 2;
            } else if (character === '"' || character === '\'') {
                const end = skipString(text, index);
                const inImageSet = /image-set$/i.test(functions[functions.length - 1] || '');
                if (importPending || inImageSet) {
                    const value = unescapeString(text.slice(index + 1, end - 1));
                    replace(index, end, value);
                    importPending = false;
                }
                index = end;
            } else if (character === '\\') {
                index = readEscape(text, index).end;
            } else if (character === '@') {
                const name = readIdentifier(text, index + 1);
                importPending = name.value.toLowerCase() === 'import';
                index = Math.max(name.end, index + 1);
            } else if (isIdentifierUnit(text.charCodeAt(index))) {
                const name = readIdentifier(text, index);
                if (text[name.end] === '(') {
                    if (name.value.toLowerCase() === 'url') {
                        const token = readURLToken(text, name.end + 1);
                        if (token) {
                            replace(index, token.end, token.value, true);
                            importPending = false;
                            index = token.end;
                            continue;
                        }
                    }
                    functions.push(name.value);
                    index = name.end + 1;
                } else {
                    index = Math.max(name.end, index + 1);
                }
            } else {
                if (character === '(') {
                    functions.push('');
                } else if (character === ')') {
                    functions.pop();
                } else if (character === ';' || character === '{' || character === '}') {
                    importPending = false;
                    functions.length = 0;
                }
                index += 1;
            }
        }
        return copied === 0 ? text : result + text.slice(copied);
    }

    // The contents of url( ... ) starting after the parenthesis: its address and its end.
    function readURLToken(text, start) {
        let index = start;
        while (index < text.length && isWhiteSpaceUnit(text.charCodeAt(index))) {
            index += 1;
        }
        let value = '';
        if (text[index] === '"' || text[index] === '\'') {
            const end = skipString(text, index);
            value = unescapeString(text.slice(index + 1, end - 1));
            index = end;
            while (index < text.length && isWhiteSpaceUnit(text.charCodeAt(index))) {
                index += 1;
            }
            return text[index] === ')' ? { value, end: index + 1 } : null;
        }
        while (index < text.length) {
            const character = text[index];
            if (character === ')') {
                return { value: trimWhiteSpace(value), end: index + 1 };
            }
            if (character === '\\') {
                const escape = readEscape(text, index);
                value += escape.value;
                index = escape.end;
            } else if (character === '"' || character === '\'' || character === '(') {
                return null;
            } else {
                value += character;
                index += 1;
            }
        }
        return null;
    }

    function unescapeString(body) {
        let value = '';
        let index = 0;
        while (index < body.length) {
            if (body[index] === '\\') {
                const next = body[index + 1];
                if (next === '\n' || next === '\f') {
                    index += 2;
                } else if (next === '\r') {
                    index += body[index + 2] === '\n' ? 3 : 2;
                } else {
                    const escape = readEscape(body, index);
                    value += escape.value;
                    index = escape.end;
                }
            } else {
                value += body[index];
                index += 1;
            }
        }
        return value;
    }

    // The address as a quoted CSS string, or null when it needs no rewriting (empty,
    // absolute, or a reference into the document itself).
    function absoluteURL(address, base) {
        const trimmed = trimWhiteSpace(address);
        if (trimmed === '' || trimmed.startsWith('#') || /^[a-z][a-z0-9+.-]*:/i.test(trimmed)) {
            return null;
        }
        let absolute;
        try {
            absolute = new URL(trimmed, base).href;
        } catch (error) {
            return null;
        }
        return '"' + absolute.replace(/[\\"]/g, '\\$&').replace(/\n/g, '\\a ') + '"';
    }

    // ---------------------------------------------------------------------------------
    // Pinned states: each rule that uses the state's pseudo-class also matches a marker
    // attribute in its place while the state is pinned (same sheet, layer, conditions and
    // cascade position), and the selected element and the ancestors the state spreads to
    // carry the marker.

    const pinned = { elements: [], state: null };

    function pinnedElements(element, variant) {
        if (!propagatingStates.has(variant)) {
            return [element];
        }
        // Across shadow boundaries: a hovered element's hosts are hovered too.
        const elements = [];
        for (let node = element; node; node = composedParent(node)) {
            elements.push(node);
        }
        return elements;
    }

    function overrideSheets() {
        const sheets = [];
        if (override.style && override.style.isConnected && override.style.sheet) {
            sheets.push(override.style.sheet);
        }
        if (override.adopted && document.adoptedStyleSheets.includes(override.adopted)) {
            sheets.push(override.adopted);
        }
        return sheets;
    }

    // The page's own selectors of the rules a pinned state has rewritten.
    const pageSelectors = new Map();

    // Every style rule in which the state stands, nested ones and those inside grouping rules
    // included.
    function collectStateRules(list, variant, found) {
        for (const rule of Array.from(list)) {
            if (rule instanceof CSSStyleRule) {
                if (substituteState(rule.selectorText, variant) !== null) {
                    found.push(rule);
                }
                if (rule.cssRules && rule.cssRules.length > 0) {
                    collectStateRules(rule.cssRules, variant, found);
                }
            } else if (groupingInfo(rule)) {
                collectStateRules(rule.cssRules, variant, found);
            }
        }
    }

    // Pins a state by rewriting, for as long as it is pinned, each rule it stands in: the
    // state becomes ":is(:state, [marker])", which has the same specificity and place in the
    // cascade, and the marker is only on the pinned elements. So a rule reaches what the
    // state of those elements styles (themselves, a submenu, a sibling), and a rule for not
    // being in the state (":not(:hover)") stops for them.
    function pinState(variant) {
        unpinState();
        const element = currentSelection();
        if (!element || !stateVariants.includes(variant)) {
            return;
        }
        // The rewritten selectors must be the rules' own, with nothing appended after them.
        settleAppended();
        const states = impliedStates[variant];
        const marked = new Set();
        for (const state of states) {
            for (const node of pinnedElements(element, state)) {
                node.setAttribute(statePrefix + state, '');
                marked.add(node);
            }
        }
        pinned.elements = Array.from(marked);
        pinned.state = variant;
        const sheets = cascadeOrder(collectSheets().concat(shadowSheets(ruleScopes(element, []))))
            .filter((record) => record.rulesReadable)
            .map((record) => record.sheet)
            .concat(overrideSheets());
        for (const sheet of sheets) {
            for (const state of states) {
                const found = [];
                collectStateRules(rulesOf(sheet) || [], state, found);
                const marker = ':is(:' + state + ', [' + statePrefix + state + '])';
                for (const rule of found) {
                    rewriteSelector(rule, substituteState(rule.selectorText, state, marker));
                }
            }
        }
    }

    function rewriteSelector(rule, selector) {
        const own = pageSelectors.has(rule) ? pageSelectors.get(rule) : rule.selectorText;
        try {
            rule.selectorText = selector;
        } catch (error) {
            return;
        }
        if (rule.selectorText !== own) {
            pageSelectors.set(rule, own);
        }
    }

    function unpinState() {
        for (const [rule, own] of pageSelectors) {
            try {
                rule.selectorText = own;
            } catch (error) {
                // The sheet went away with its element.
            }
        }
        pageSelectors.clear();
        const markers = stateVariants.map((variant) => '[' + statePrefix + variant + ']');
        // The marked elements inside shadow roots are out of the document's query.
        const marked = new Set(pinned.elements.concat(Array.from(
            document.querySelectorAll(markers.join(',')))));
        pinned.elements = [];
        pinned.state = null;
        for (const node of marked) {
            for (const variant of stateVariants) {
                node.removeAttribute(statePrefix + variant);
            }
        }
    }

    function setVariant(variant, reveal) {
        const known = variant === 'normal' || stateVariants.includes(variant) ||
            pseudoElementVariants.includes(variant);
        if (!known) {
            return;
        }
        const element = currentSelection();
        // Chosen while the page has the element away (re-rendering it), the state holds for
        // the element that comes back: the next report pins it and shows it.
        state.variant = variant;
        pinState(state.variant);
        overlay.render();
        // Back to normal is a choice too: the element's own rule is shown again.
        state.revealVariant = reveal !== false;
        if (element && reveal !== false) {
            requestReport({ element });
        }
    }

    // ---------------------------------------------------------------------------------
    // Overlay: the outline of the selection and, with the spacing switch, its margins and
    // paddings. One fixed host element at the top of the stacking order, its content in a
    // closed shadow root so page styles neither reach it nor are reached by it.

    const overlay = (() => {
        let host = null;
        let root = null;
        let frame = 0;
        let listening = false;
        let lastLayout = null;

        const sides = ['top', 'right', 'bottom', 'left'];
        const arrows = { top: '↑', right: '→', bottom: '↓', left: '←' };

        function ensureHost() {
            if (!host) {
                host = document.createElement('quarnet-overlay');
                host.setAttribute(uiAttribute, 'overlay');
                host.style.cssText = [
                    'all: initial', 'display: block', 'position: fixed', 'left: 0', 'top: 0',
                    'width: 0', 'height: 0', 'overflow: visible', 'pointer-events: none',
                    'z-index: 2147483647', 'contain: style',
                ].map((declaration) => declaration + ' !important').join('; ');
                root = host.attachShadow({ mode: 'closed' });
                const style = document.createElement('style');
                style.textContent = overlayStyle;
                root.appendChild(style);
            }
            if (!host.isConnected) {
                document.documentElement.appendChild(host);
            }
            return root;
        }

        function clearContent() {
            if (root) {
                for (const child of Array.from(root.children)) {
                    if (child.localName !== 'style') {
                        child.remove();
                    }
                }
            }
        }

        function box(className, left, top, width, height) {
            const element = document.createElement('div');
            element.className = className;
            element.style.left = left + 'px';
            element.style.top = top + 'px';
            element.style.width = Math.max(0, width) + 'px';
            element.style.height = Math.max(0, height) + 'px';
            return element;
        }

        function listen(on) {
            if (on === listening) {
                return;
            }
            listening = on;
            const method = on ? 'addEventListener' : 'removeEventListener';
            document[method]('scroll', schedule, { capture: true, passive: true });
            window[method]('resize', schedule, { passive: true });
            // Layout also moves when a stylesheet, an @import of one, an image or a font
            // arrives after the call that asked for it has returned.
            document[method]('load', schedule, { capture: true, passive: true });
            if (document.fonts) {
                document.fonts[method]('loadingdone', schedule);
            }
        }

        function schedule() {
            if (!frame) {
                frame = requestAnimationFrame(() => {
                    frame = 0;
                    render();
                });
            }
        }

        function hide() {
            listen(false);
            if (frame) {
                cancelAnimationFrame(frame);
                frame = 0;
            }
            clearContent();
            if (host) {
                host.remove();
            }
            lastLayout = null;
        }

        function render() {
            const element = state.editing ? currentSelection() : null;
            if (!element) {
                hide();
                return;
            }
            const shadow = ensureHost();
            clearContent();
            listen(true);
            const rect = element.getBoundingClientRect();
            const layout = { outline: rect, bands: [], labels: [] };
            shadow.appendChild(box('outline', rect.left, rect.top, rect.width, rect.height));
            if (state.spacing) {
                drawSpacing(shadow, element, rect, layout);
            }
            lastLayout = layout;
        }

        function pixels(style, property) {
            const value = parseFloat(style.getPropertyValue(property));
            return Number.isFinite(value) ? value : 0;
        }

        function isRotated(element) {
            for (let node = element; node; node = node.parentElement) {
                const transform = getComputedStyle(node).transform;
                if (transform && transform !== 'none') {
                    try {
                        const matrix = new DOMMatrixReadOnly(transform);
                        if (Math.abs(matrix.b) > 1e-6 || Math.abs(matrix.c) > 1e-6 ||
                            !matrix.is2D) {
                            return true;
                        }
                    } catch (error) {
                        return true;
                    }
                }
            }
            return false;
        }

        function drawSpacing(shadow, element, rect, layout) {
            const style = getComputedStyle(element);
            const margin = {};
            const padding = {};
            const border = {};
            for (const side of sides) {
                margin[side] = pixels(style, 'margin-' + side);
                padding[side] = pixels(style, 'padding-' + side);
                border[side] = pixels(style, 'border-' + side + '-width');
            }
            if (sides.every((side) => margin[side] === 0 && padding[side] === 0)) {
                return;
            }
            const paintBands = !isRotated(element) && sides.every((side) => margin[side] >= 0);
            if (paintBands) {
                drawBands(shadow, rect, margin, padding, border, layout);
            }
            drawLabels(shadow, rect, margin, padding, border, layout);
        }

        function drawBands(shadow, rect, margin, padding, border, layout) {
            const outer = {
                left: rect.left - margin.left, top: rect.top - margin.top,
                right: rect.right + margin.right, bottom: rect.bottom + margin.bottom,
            };
            const inner = {
                left: rect.left + border.left, top: rect.top + border.top,
                right: rect.right - border.right, bottom: rect.bottom - border.bottom,
            };
            const bands = [
                ['margin', 'top', outer.left, outer.top, outer.right - outer.left, margin.top],
                ['margin', 'bottom', outer.left, rect.bottom, outer.right - outer.left,
                    margin.bottom],
                ['margin', 'left', outer.left, rect.top, margin.left, rect.height],
                ['margin', 'right', rect.right, rect.top, margin.right, rect.height],
                ['padding', 'top', inner.left, inner.top, inner.right - inner.left, padding.top],
                ['padding', 'bottom', inner.left, inner.bottom - padding.bottom,
                    inner.right - inner.left, padding.bottom],
                ['padding', 'left', inner.left, inner.top + padding.top, padding.left,
                    inner.bottom - inner.top - padding.top - padding.bottom],
                ['padding', 'right', inner.right - padding.right, inner.top + padding.top,
                    padding.right, inner.bottom - inner.top - padding.top - padding.bottom],
            ];
            for (const [kind, side, left, top, width, height] of bands) {
                if (width > 0 && height > 0) {
                    shadow.appendChild(box('band ' + kind, left, top, width, height));
                    layout.bands.push({ kind, side, left, top, width, height });
                }
            }
        }

        function formatPixels(value) {
            return String(Math.round(value * 1000) / 1000) + 'px';
        }

        // Eight labels around the box, never over it: on each side the margin's and the
        // padding's label side by side just outside the border box (in the margin band when it
        // is large enough), so that they cover none of the content they measure. A label that
        // would overlap one placed before it moves away from the box, never along its side.
        function drawLabels(shadow, rect, margin, padding, border, layout) {
            const placed = [];
            for (const side of sides) {
                const pair = ['margin', 'padding'].map((kind) => {
                    const value = kind === 'margin' ? margin[side] : padding[side];
                    const badge = kind === 'margin' ? messages.marginBadge : messages.paddingBadge;
                    const label = document.createElement('div');
                    label.className = 'label ' + kind;
                    label.textContent = badge + arrows[side] + ' ' + formatPixels(value);
                    shadow.appendChild(label);
                    return { kind, label, width: label.offsetWidth, height: label.offsetHeight };
                });
                const anchors = pairAnchors(side, rect, margin[side], pair);
                pair.forEach((entry, index) => {
                    const position =
                        awayFromOthers(anchors[index], side, entry.width, entry.height, placed);
                    entry.label.style.left = position.left + 'px';
                    entry.label.style.top = position.top + 'px';
                    const placedBox = {
                        left: position.left, top: position.top,
                        width: entry.width, height: entry.height,
                    };
                    placed.push(placedBox);
                    layout.labels.push(Object.assign({
                        kind: entry.kind, side, text: entry.label.textContent,
                    }, placedBox));
                });
            }
            // Margins first, then paddings, as the labels are listed.
            layout.labels.sort((a, b) => (a.kind === b.kind ? 0 : a.kind === 'margin' ? -1 : 1));
        }

        const labelGap = 2;

        // Where a side's two labels start: centred on the side, one beside the other along it,
        // at the distance from the box the margin band leaves them.
        function pairAnchors(side, rect, band, pair) {
            const horizontal = side === 'top' || side === 'bottom';
            const along = horizontal
                ? pair[0].width + labelGap + pair[1].width
                : pair[0].height + labelGap + pair[1].height;
            const depth = horizontal
                ? Math.max(pair[0].height, pair[1].height)
                : Math.max(pair[0].width, pair[1].width);
            // Inside the margin band when it holds the labels, just outside the box otherwise.
            const distance = band >= depth + labelGap ? band / 2 + depth / 2 : depth + labelGap;
            if (horizontal) {
                const start = rect.left + rect.width / 2 - along / 2;
                const top = side === 'top' ? rect.top - distance : rect.bottom + distance - depth;
                return [
                    { left: start, top },
                    { left: start + pair[0].width + labelGap, top },
                ];
            }
            const start = rect.top + rect.height / 2 - along / 2;
            const edge = side === 'left' ? rect.left - distance : rect.right + distance - depth;
            // Each label hugs the box's side of its lane.
            const leftOf = (width) => (side === 'left' ? edge + depth - width : edge);
            return [
                { left: leftOf(pair[0].width), top: start },
                { left: leftOf(pair[1].width), top: start + pair[0].height + labelGap },
            ];
        }

        function overlaps(a, b) {
            return a.left < b.left + b.width && b.left < a.left + a.width &&
                a.top < b.top + b.height && b.top < a.top + a.height;
        }

        function awayFromOthers(anchor, side, width, height, placed) {
            const outward = {
                top: [0, -1], bottom: [0, 1], left: [-1, 0], right: [1, 0],
            }[side];
            const step = (side === 'top' || side === 'bottom' ? height : width) + labelGap;
            let candidate = { left: anchor.left, top: anchor.top, width, height };
            for (let attempt = 0; attempt < 24 &&
                placed.some((other) => overlaps(candidate, other)); attempt += 1) {
                candidate = {
                    left: candidate.left + outward[0] * step,
                    top: candidate.top + outward[1] * step,
                    width, height,
                };
            }
            return candidate;
        }

        function describe() {
            if (!lastLayout || !host || !host.isConnected) {
                return { visible: false, labels: [], bands: [] };
            }
            const rect = lastLayout.outline;
            return {
                visible: true,
                host: host.localName,
                outline: { left: rect.left, top: rect.top, width: rect.width, height: rect.height },
                labels: lastLayout.labels,
                bands: lastLayout.bands,
            };
        }

        return { render, hide, schedule, describe };
    })();

    const overlayStyle = `
        :host { all: initial; }
        div { position: absolute; box-sizing: border-box; pointer-events: none; }
        .outline { border: 2px solid #2563eb; border-radius: 2px;
            box-shadow: 0 0 0 1px rgba(255, 255, 255, 0.8); }
        .band.margin { background: rgba(249, 115, 22, 0.28); }
        .band.padding { background: rgba(34, 197, 94, 0.28); }
        .label { white-space: nowrap; font: 600 11px/1.3 system-ui, sans-serif;
            padding: 1px 5px; border-radius: 4px; color: #fff; }
        .label.margin { background: #c2410c; }
        .label.padding { background: #15803d; }
    `;

    // ---------------------------------------------------------------------------------
    // Picking: in edit mode a click selects the element under the pointer instead of
    // reaching the page, and a right click also asks for the element menu.

    const swallowedEvents = ['pointerdown', 'pointerup', 'mousedown', 'mouseup', 'auxclick',
        'dblclick'];
    let picking = false;

    function pickTarget(event) {
        const target = composedTarget(event);
        if (!target || target.closest('[' + uiAttribute + ']')) {
            return null;
        }
        return target;
    }

    function swallow(event) {
        event.stopImmediatePropagation();
        event.stopPropagation();
        if (event.type !== 'pointerdown' && event.type !== 'pointerup') {
            event.preventDefault();
        }
    }

    const onClick = guarded((event) => {
        swallow(event);
        const target = pickTarget(event);
        if (target) {
            selectElement(target);
            requestReport({
                element: target, revealSelection: true, closedShadow: hasClosedShadowRoot(target),
            });
        }
    });

    const onContextMenu = guarded((event) => {
        swallow(event);
        const target = pickTarget(event);
        if (target) {
            selectElement(target);
            requestReport({
                element: target, contextMenu: true, x: event.clientX, y: event.clientY,
                closedShadow: hasClosedShadowRoot(target),
            });
        }
    });

    const onSwallowed = guarded(swallow);

    function setPicking(on) {
        if (on === picking) {
            return;
        }
        picking = on;
        const method = on ? 'addEventListener' : 'removeEventListener';
        window[method]('click', onClick, true);
        window[method]('contextmenu', onContextMenu, true);
        for (const type of swallowedEvents) {
            window[method](type, onSwallowed, true);
        }
    }

    function pick(edit, spacing) {
        state.editing = edit === true;
        state.spacing = spacing === true;
        setPicking(state.editing);
        if (!state.editing) {
            unpinState();
            state.variant = 'normal';
        }
        overlay.render();
    }

    function clear() {
        stopAwaitingSelection();
        unpinState();
        state.variant = 'normal';
        state.selected = null;
        state.selectedPath = '';
        overlay.hide();
    }

    function validate(selector, property, value) {
        if (typeof selector !== 'string' || typeof property !== 'string' ||
            typeof value !== 'string') {
            return false;
        }
        // A path into a shadow root is valid when each of its steps is.
        for (const step of selector.split(/\s*>>>\s*/)) {
            try {
                document.querySelector(step);
            } catch (error) {
                return false;
            }
        }
        // An empty value clears the declaration: there is nothing for the engine to read.
        if (value.trim() === '') {
            return true;
        }
        // The engine reads neither a priority nor a comment after it as part of the value;
        // "! important" is a priority as much as "!important".
        const bare = value.replace(/\/\*[\s\S]*?\*\//g, ' ')
            .replace(/!\s*important\s*$/i, '')
            .trim();
        return bare !== '' && CSS.supports(property, bare);
    }

    // A selection the application restores may name an element the page's scripts have not
    // built yet: it is waited for, a few seconds at most, until anything else is selected.
    const selectionWaitLimit = 5000;
    const awaitedSelection = { observer: null, timer: 0 };

    function stopAwaitingSelection() {
        if (awaitedSelection.observer) {
            awaitedSelection.observer.disconnect();
            awaitedSelection.observer = null;
        }
        clearTimeout(awaitedSelection.timer);
        awaitedSelection.timer = 0;
    }

    function awaitSelection(selector) {
        stopAwaitingSelection();
        awaitedSelection.observer = new MutationObserver(guarded(() => {
            const element = firstMatch(selector);
            if (element) {
                selectElement(element);
                requestReport({ element, revealSelection: false });
            }
        }));
        awaitedSelection.observer.observe(document.documentElement, {
            childList: true, subtree: true, attributes: true,
        });
        awaitedSelection.timer = setTimeout(stopAwaitingSelection, selectionWaitLimit);
    }

    function select(selector, userAsked) {
        if (typeof selector !== 'string') {
            return;
        }
        const element = firstMatch(selector);
        if (!element) {
            // What the user typed is answered now; a restored selection may still appear.
            if (userAsked !== true) {
                awaitSelection(selector);
            }
            return;
        }
        selectElement(element);
        requestReport({ element, revealSelection: userAsked === true });
    }

    function refresh() {
        overlay.render();
        if (currentSelection()) {
            requestReport({});
        }
    }

    // ---------------------------------------------------------------------------------
    // Vocabulary: what this engine accepts, for completion in the editor. The application
    // sends the keywords worth offering; the engine says which of them each property takes.

    // Every property the engine knows: the longhands the computed style lists and the
    // shorthands among the style declaration's own names, each one the engine accepts.
    function engineProperties() {
        const names = new Set();
        const computed = getComputedStyle(document.documentElement);
        for (let index = 0; index < computed.length; index += 1) {
            names.add(computed[index]);
        }
        for (const name in document.documentElement.style) {
            if (name === name.toLowerCase() && !name.startsWith('--')) {
                names.add(name);
            }
        }
        return Array.from(names).filter((name) => CSS.supports(name, 'initial')).sort();
    }

    // How long the vocabulary's checks may hold the page's main thread at a time; they are
    // a hundred thousand CSS.supports calls, and the page must keep painting meanwhile.
    const vocabularySliceMilliseconds = 8;

    // The candidates each property takes. A property that takes any identifier (a font
    // family, an animation name) would take every common keyword, so it is offered only the
    // keywords meant for it. Prefixed properties are offered by name only.
    async function vocabulary(common, own) {
        if (!Array.isArray(common) || !own || typeof own !== 'object') {
            return null;
        }
        const properties = engineProperties();
        const anyName = 'quarnet-' + randomIdentifier();
        const values = {};
        const colors = [];
        let sliceStart = performance.now();
        for (const property of properties) {
            if (performance.now() - sliceStart > vocabularySliceMilliseconds) {
                await new Promise((resolve) => setTimeout(resolve, 0));
                sliceStart = performance.now();
            }
            if (property.startsWith('-')) {
                continue;
            }
            const takesAnyName = CSS.supports(property, anyName);
            const meant = Array.isArray(own[property]) ? own[property] : [];
            const accepted = new Set();
            for (const keyword of takesAnyName ? meant : common.concat(meant)) {
                if (typeof keyword === 'string' && CSS.supports(property, keyword)) {
                    accepted.add(keyword);
                }
            }
            if (accepted.size > 0) {
                values[property] = Array.from(accepted);
            }
            if (!takesAnyName && CSS.supports(property, 'red')) {
                colors.push(property);
            }
        }
        return { properties, values, colors };
    }

    // The custom properties the page's own stylesheets and style attributes declare (the
    // override CSS and virtual copies are the editor's to read), and those registered with
    // @property.
    function customProperties() {
        const names = new Set();
        const addFrom = (style) => {
            for (let index = 0; style && index < style.length; index += 1) {
                if (style[index].startsWith('--')) {
                    names.add(style[index]);
                }
            }
        };
        const visit = (rules) => {
            for (const rule of Array.from(rules || [])) {
                addFrom(rule.style);
                if (typeof rule.name === 'string' && rule.name.startsWith('--')) {
                    names.add(rule.name);
                }
                if (rule.styleSheet) {
                    visit(rulesOf(rule.styleSheet));
                }
                if (rule.cssRules) {
                    visit(rule.cssRules);
                }
            }
        };
        for (const sheet of Array.from(document.styleSheets)) {
            if (!isOwnNode(sheet.ownerNode)) {
                visit(rulesOf(sheet));
            }
        }
        for (const element of Array.from(document.querySelectorAll('[style*="--"]'))) {
            if (!isOwnNode(element)) {
                addFrom(element.style);
            }
        }
        return Array.from(names).sort();
    }

    // ---------------------------------------------------------------------------------
    // The calls the application makes, each unable to throw into the page.

    const api = Object.freeze({
        documentID: state.documentID,
        apply: guarded(applyOverride, false),
        setVirtual: guarded(setVirtual, false),
        change: guarded(changeText, false),
        pick: guarded(pick),
        refresh: guarded(refresh),
        validate: guarded(validate, false),
        setVariant: guarded(setVariant),
        select: guarded(select),
        clear: guarded(clear),
        sources: guarded(() => collectSheets().map(publicSource), []),
        vocabulary: (common, own) => vocabulary(common, own).catch((error) => {
            reportInternalError(error);
            return null;
        }),
        customProperties: guarded(customProperties, []),
        source: (key) => sourceText(key).catch((error) => ({
            error: messages.failure + (error && error.message ? error.message : String(error)),
        })),
        // For diagnostics and tests: the editor's reading of a CSS text, its allRules and its
        // nested rules.
        textRules: guarded((text) => numberOccurrences(scanText(String(text)).rules)
            .map(({ selector, context, occurrence }) => ({ selector, context, occurrence })), []),
        nestedTextRules: guarded((text) => {
            const all = scanText(String(text)).rules;
            return numberOccurrences(nestedTextRules(String(text), all))
                .map(({ selector, context, occurrence, whole, body }) =>
                    ({ selector, context, occurrence, whole, body }));
        }, []),
        inspectOverlay: guarded(() => overlay.describe(), null),
        // For diagnostics and tests: the declarations waiting in appended sheets written into
        // their rules now; the number of appended sheets there were.
        settleChanges: guarded(() => {
            const count = appended.styles.length;
            settleAppended();
            return count;
        }, 0),
        // For diagnostics and tests: the cascade's specificity of a selector list.
        specificity: guarded((selector) => listSpecificity(String(selector)), null),
        // For the benchmarks: reports with or without their cascade order and winners.
        setReportCascade: guarded((on) => {
            reportOptions.cascade = on !== false;
        }),
        get overrideImportsDropped() {
            return override.importsDropped;
        },
        get userInput() {
            return state.userInput;
        },
    });

    Object.defineProperty(window, '__quarnet', {
        value: api, writable: false, enumerable: false, configurable: false,
    });

    // Stylesheet texts are fetched ahead so that the first selection reports at once.
    guarded(prefetchTexts)();
    window.addEventListener('load', guarded(prefetchTexts), { once: true });

    guarded(() => post({ ready: true }))();
})();
