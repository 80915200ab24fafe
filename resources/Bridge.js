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
//   CSS text scan            the editor model's reading of a stylesheet's text
//   Selector structure       branches, compounds and pseudo-classes
//   Stylesheet catalogue     one record per stylesheet, with a stable key
//   Source texts             inline text as written, linked and imported files fetched once
//   Rule index               each CSSOM style rule paired with the rule of its text
//   Matching rules           the rules that match an element
//   Cascade                  their order as the engine applies them, and the rule each
//                            inspected value comes from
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

    // The seven texts the bridge shows; the application fills in the user's language.
    const messages = Object.assign({
        marginBadge: '外',
        paddingBadge: '内',
        inline: 'ページ内 CSS',
        missing: 'CSS ソースが見つかりません。ページを再選択してください。',
        imported: '@import 子ファイルは関連ルールの参照のみです。個別の仮想編集は未対応です。親 CSS の @import 条件・layer を維持しています。',
        unavailable: 'この stylesheet の元テキストは取得できません。追加 CSS を利用してください。',
        failure: 'CSS の元テキストを取得できません: ',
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
            if (isOwnNode(node)) {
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
        const record = findRecord(collectSheets(), key);
        if (!record) {
            return { error: messages.missing };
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

    // Calls visit(rule, groups) for every style rule, groups being the enclosing grouping
    // rules' infos, outermost first. Nested style rules belong to their parent's body.
    function walkStyleRules(list, groups, visit) {
        for (const rule of Array.from(list)) {
            if (rule instanceof CSSStyleRule) {
                visit(rule, groups);
                continue;
            }
            const info = groupingInfo(rule);
            if (info) {
                info.rule = rule;
                walkStyleRules(rule.cssRules, groups.concat([info]), visit);
            }
        }
    }

    function alignmentKey(selectorText, groups) {
        return groups.map((group) => group.prelude).join('\u0001') + '\u0000' + selectorText;
    }

    // Reads a text the way the editor does and learns how the engine serialises each rule.
    function analyseText(text) {
        const cached = textAnalyses.get(text);
        if (cached) {
            return cached;
        }
        const scanned = scanText(text);
        const rules = numberOccurrences(scanned.rules);
        const namespaces = scanned.statements.filter((statement) =>
            statement.startsWith('@namespace'));
        // One "@media all" block per text rule keeps the blocks countable even where the
        // engine drops a rule; the namespaces make prefixed type selectors parse.
        const probe = namespaces.map((statement) => statement + ';').join('\n') + '\n' +
            rules.map((rule) => '@media all{' +
                rule.context.map((prelude) => prelude + '{').join('') + rule.selector + '{}' +
                '}'.repeat(rule.context.length) + '}').join('\n');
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
                walkStyleRules(block.cssRules, [], (styleRule, groups) => {
                    const key = alignmentKey(styleRule.selectorText, groups);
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

    // The entries of a stylesheet: each CSSOM style rule with what the editor calls it.
    function sheetIndex(record) {
        const sheet = record.sheet;
        const text = availableText(record);
        const signature = sheetSignature(sheet);
        const cached = sheetIndexes.get(sheet);
        if (cached && cached.text === text && cached.signature === signature) {
            return cached;
        }
        const entries = [];
        const rules = rulesOf(sheet);
        if (rules) {
            walkStyleRules(rules, [], (rule, groups) => {
                const own = pageSelectors.get(rule);
                entries.push({ rule, selectorText: own === undefined ? rule.selectorText : own, groups });
            });
        }
        const analysis = text === null ? null : analyseText(text);
        const cursors = new Map();
        const fallback = [];
        for (const entry of entries) {
            let textRule = null;
            if (analysis) {
                const key = alignmentKey(entry.selectorText, entry.groups);
                const candidates = analysis.keys.get(key);
                const cursor = cursors.get(key) || 0;
                if (candidates && cursor < candidates.length) {
                    textRule = candidates[cursor];
                    cursors.set(key, cursor + 1);
                }
            }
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
                fallback.push(entry.info);
            }
        }
        // Rules the text does not explain are numbered among themselves, as CSSOM shows them.
        numberOccurrences(fallback);
        const index = { text, signature, entries };
        sheetIndexes.set(sheet, index);
        return index;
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
    function matchingRules(element, records, variant) {
        const features = elementFeatures(element);
        const matches = [];
        let order = 0;
        for (const record of cascadeOrder(records)) {
            if (!record.rulesReadable || record.sheet.disabled) {
                continue;
            }
            const index = sheetIndex(record);
            for (const entry of index.entries) {
                order += 1;
                if (!mayMatch(entryRequirements(entry), features)) {
                    continue;
                }
                const judged = judgeEntry(element, entry, variant);
                if (!judged) {
                    continue;
                }
                matches.push({
                    entry,
                    record,
                    order,
                    style: entry.rule.style,
                    related: judged.related,
                    appliesAsShown: judged.applies,
                    specificity: judged.specificity,
                    conditionsActive: conditionsActive(entry, record),
                });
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
        let path = recordLayer(match.record);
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
                walk(record.sheet, [], 0);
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
    // entry by entry: importance, the style attribute, the layer (reversed for important
    // declarations), specificity, order of appearance.
    function precedence(match, important) {
        const layer = match.layerRank;
        return [important ? 1 : 0, match.inline ? 1 : 0, important ? -layer : layer,
            match.specificity[0], match.specificity[1], match.specificity[2], match.order];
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
        const parent = pseudo ? element : element.parentElement;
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
    // Describing an element

    function typeSelector(element) {
        return CSS.escape(element.localName);
    }

    function hasUniqueId(element) {
        if (!element.id) {
            return false;
        }
        try {
            return document.querySelectorAll('#' + CSS.escape(element.id)).length === 1;
        } catch (error) {
            return false;
        }
    }

    // The exact path: from the nearest ancestor with a unique id (or html), with
    // :nth-of-type wherever a parent has several children of the same type.
    function exactSelector(element) {
        const parts = [];
        for (let node = element; node && node.nodeType === Node.ELEMENT_NODE;
            node = node.parentElement) {
            if (hasUniqueId(node)) {
                parts.unshift('#' + CSS.escape(node.id));
                break;
            }
            let part = typeSelector(node);
            const parent = node.parentElement;
            if (parent) {
                let position = 0;
                let count = 0;
                for (const sibling of parent.children) {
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
            }
            parts.unshift(part);
        }
        return parts.join(' > ');
    }

    function copySelector(element) {
        const classes = Array.from(element.classList);
        if (classes.length === 0) {
            return exactSelector(element);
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

    function elementChain(element) {
        const chain = [];
        for (let node = element; node && node.nodeType === Node.ELEMENT_NODE;
            node = node.parentElement) {
            chain.unshift(node);
        }
        return chain;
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
    };

    let reportQueue = Promise.resolve();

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
        const chain = elementChain(element);
        const selector = exactSelector(element);
        const variant = state.variant;
        const computed = computedValues(element, variant);
        const report = {
            selector,
            variant,
            copySelector: copySelector(element),
            values: computed.values,
            ...describeMatches(element, records, variant, computed),
            breadcrumbs: chain.map(elementLabel).join(' › '),
            blocked: records.filter((record) => !record.rulesReadable).length,
            sources: records.map(publicSource),
            ancestors: chain.map((node) => ({
                label: elementLabel(node),
                selector: node === element ? selector : exactSelector(node),
            })),
            inlineStyle: element.getAttribute('style') || '',
            revealSelection: options.revealSelection === true,
            revealVariant: false,
        };
        if (state.revealVariant) {
            report.revealVariant = true;
            state.revealVariant = false;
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
    function describeMatches(element, records, variant, computed) {
        const all = records.concat(userRecords());
        const matches = matchingRules(element, all, variant);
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

    function firstMatch(selector) {
        let candidates;
        try {
            candidates = document.querySelectorAll(selector);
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

    const override = { css: '', style: null, adopted: null, importsDropped: false };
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
        const head = document.head;
        if (head && (!last || head.contains(last))) {
            head.appendChild(style);
        } else {
            document.documentElement.appendChild(style);
        }
    }

    function removeOverride() {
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

    function applyOverride(css, enabled) {
        state.enabled = enabled !== false;
        override.css = typeof css === 'string' ? css : String(css ?? '');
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
            if (override.style.textContent !== override.css) {
                override.style.textContent = override.css;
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

    function setVirtual(key, text) {
        if (typeof text !== 'string') {
            return false;
        }
        const record = findRecord(collectSheets(), key);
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
                key: record.key, originalNode: record.node, style, text: null,
                importsPending: false, importsTimer: 0,
                // A sheet the page keeps off (an alternate one, or one a script disabled)
                // stays off, copy and original alike.
                pageDisabled: !!(record.originalSheet && record.originalSheet.disabled),
            };
            holdOriginalWhileImporting(entry);
            watchImports(style);
        }
        const loaded = record.href ? textCache.get(record.href) : null;
        const base = loaded && loaded.done && loaded.text !== null ? loaded.url : record.href;
        const rebased = record.kind === 'link' ? rebaseURLs(text, base) : text;
        if (entry.style.textContent !== rebased) {
            entry.style.textContent = rebased;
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
        const elements = [];
        for (let node = element; node; node = node.parentElement) {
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
        const sheets = cascadeOrder(collectSheets())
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
        pinned.elements = [];
        pinned.state = null;
        const markers = stateVariants.map((variant) => '[' + statePrefix + variant + ']');
        for (const node of document.querySelectorAll(markers.join(','))) {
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
        let target = event.target;
        if (target && target.nodeType !== Node.ELEMENT_NODE) {
            target = target.parentElement;
        }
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
            requestReport({ element: target, revealSelection: true });
        }
    });

    const onContextMenu = guarded((event) => {
        swallow(event);
        const target = pickTarget(event);
        if (target) {
            selectElement(target);
            requestReport({
                element: target, contextMenu: true, x: event.clientX, y: event.clientY,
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
        try {
            document.querySelector(selector);
        } catch (error) {
            return false;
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
        // For diagnostics and tests: the editor's reading of a CSS text.
        textRules: guarded((text) => numberOccurrences(scanText(String(text)).rules)
            .map(({ selector, context, occurrence }) => ({ selector, context, occurrence })), []),
        inspectOverlay: guarded(() => overlay.describe(), null),
        // For diagnostics and tests: the cascade's specificity of a selector list.
        specificity: guarded((selector) => listSpecificity(String(selector)), null),
        // For the benchmarks: reports with or without their cascade order and winners.
        setReportCascade: guarded((on) => {
            reportOptions.cascade = on !== false;
        }),
        get overrideImportsDropped() {
            return override.importsDropped;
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
