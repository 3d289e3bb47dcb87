// Prints javac's view of the declarations the documentation covers in each file of a list, one
// line per declaration, in the form reader_dump prints the reader's view:
//
//   path<TAB>kind name line depth access level (parameters) <type parameters> [thrown] void doc
//
// line is that of the first annotation or modifier, else of the first token; doc is 1 when
// javac attaches a doc comment ("/**/" included). Local and anonymous classes, initializers,
// the fields javac makes of record components and everything inside bodies are left out.
//
//   java DeclarationDump LIST_FILE OUT_FILE SKIPPED_FILE
//
// Files javac cannot parse are written to SKIPPED_FILE instead. With "--markdown-doc" as the
// only argument it prints 1 when this javac reads "///" comments as doc comments, else 0.
import com.sun.source.tree.AnnotatedTypeTree;
import com.sun.source.tree.ClassTree;
import com.sun.source.tree.CompilationUnitTree;
import com.sun.source.tree.MemberSelectTree;
import com.sun.source.tree.MethodTree;
import com.sun.source.tree.ModifiersTree;
import com.sun.source.tree.PrimitiveTypeTree;
import com.sun.source.tree.Tree;
import com.sun.source.tree.TypeParameterTree;
import com.sun.source.tree.VariableTree;
import com.sun.source.util.DocTrees;
import com.sun.source.util.JavacTask;
import com.sun.source.util.SourcePositions;
import com.sun.source.util.TreePath;
import com.sun.source.util.TreePathScanner;
import com.sun.tools.javac.code.Flags;
import com.sun.tools.javac.tree.JCTree;
import java.io.BufferedOutputStream;
import java.io.FileOutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Deque;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import java.util.stream.Collectors;
import javax.lang.model.element.Modifier;
import javax.lang.model.type.TypeKind;
import javax.tools.Diagnostic;
import javax.tools.DiagnosticCollector;
import javax.tools.JavaCompiler;
import javax.tools.JavaFileObject;
import javax.tools.StandardJavaFileManager;
import javax.tools.ToolProvider;

public class DeclarationDump {
    // Files per compiler task: one task's trees stay in memory until it ends.
    private static final int BATCH = 400;

    // Widest to narrowest, as the reader orders them.
    enum Access { PUBLIC, PROTECTED, PACKAGE, PRIVATE }

    record Frame(Tree.Kind kind, Access access, Access level, List<String> components) {}

    public static void main(String[] args) throws Exception {
        if (args.length == 1 && args[0].equals("--markdown-doc")) {
            System.out.println(Runtime.version().feature() >= 23 ? 1 : 0);
            return;
        }
        List<String> paths = Files.readAllLines(Path.of(args[0]));
        JavaCompiler compiler = ToolProvider.getSystemJavaCompiler();
        try (StandardJavaFileManager files =
                     compiler.getStandardFileManager(null, null, StandardCharsets.UTF_8);
             PrintStream out = new PrintStream(new BufferedOutputStream(
                     new FileOutputStream(args[1]), 1 << 16), false, StandardCharsets.UTF_8);
             PrintStream skipped = new PrintStream(new FileOutputStream(args[2]), false,
                     StandardCharsets.UTF_8)) {
            for (int from = 0; from < paths.size(); from += BATCH) {
                List<String> batch = paths.subList(from, Math.min(paths.size(), from + BATCH));
                DiagnosticCollector<JavaFileObject> diagnostics = new DiagnosticCollector<>();
                JavacTask task = (JavacTask) compiler.getTask(null, files, diagnostics,
                        List.of("-proc:none"), null, files.getJavaFileObjectsFromStrings(batch));
                Iterable<? extends CompilationUnitTree> units = task.parse();
                Set<String> failed = new HashSet<>();
                for (Diagnostic<? extends JavaFileObject> d : diagnostics.getDiagnostics()) {
                    if (d.getKind() == Diagnostic.Kind.ERROR && d.getSource() != null) {
                        failed.add(d.getSource().getName());
                    }
                }
                DocTrees trees = DocTrees.instance(task);
                for (CompilationUnitTree unit : units) {
                    String name = unit.getSourceFile().getName();
                    if (failed.contains(name)) {
                        skipped.println(name);
                    } else {
                        new Dumper(out, name, unit, trees).scan(unit, null);
                    }
                }
            }
        }
    }

    static final class Dumper extends TreePathScanner<Void, Void> {
        private final PrintStream out;
        private final String path;
        private final CompilationUnitTree unit;
        private final DocTrees trees;
        private final SourcePositions positions;
        private final Deque<Frame> frames = new ArrayDeque<>();

        Dumper(PrintStream out, String path, CompilationUnitTree unit, DocTrees trees) {
            this.out = out;
            this.path = path;
            this.unit = unit;
            this.trees = trees;
            this.positions = trees.getSourcePositions();
        }

        @Override
        public Void visitClass(ClassTree tree, Void unused) {
            Tree parent = getCurrentPath().getParentPath().getLeaf();
            if (!(parent instanceof CompilationUnitTree) && !(parent instanceof ClassTree)) {
                return null; // a local or anonymous class
            }
            Access access = ownAccess(tree, tree.getModifiers(), false);
            Access level = narrower(access);
            List<String> components = new ArrayList<>();
            if (tree.getKind() == Tree.Kind.RECORD) {
                for (Tree member : tree.getMembers()) {
                    if (isComponentField(tree.getKind(), member)) {
                        components.add(((VariableTree) member).getName().toString());
                    }
                }
            }
            print(kindName(tree.getKind()), tree.getSimpleName().toString(), tree,
                    tree.getModifiers(), access, level, components,
                    names(tree.getTypeParameters()), List.of(), false);
            frames.push(new Frame(tree.getKind(), access, level, components));
            for (Tree member : tree.getMembers()) {
                scan(member, null);
            }
            frames.pop();
            return null;
        }

        @Override
        public Void visitMethod(MethodTree tree, Void unused) {
            Frame frame = frames.peek();
            boolean constructor = tree.getName().contentEquals("<init>");
            String kind = constructor ? "constructor"
                    : frame.kind() == Tree.Kind.ANNOTATION_TYPE ? "element" : "method";
            List<String> parameters = tree.getParameters().stream()
                    .map(p -> p.getName().toString()).collect(Collectors.toList());
            long flags = ((JCTree.JCMethodDecl) tree).mods.flags;
            if ((flags & Flags.COMPACT_RECORD_CONSTRUCTOR) != 0) {
                parameters = frame.components();
            }
            String name = constructor ? enclosingName() : tree.getName().toString();
            boolean isVoid = constructor || (tree.getReturnType() instanceof PrimitiveTypeTree p
                    && p.getPrimitiveTypeKind() == TypeKind.VOID);
            List<String> thrown = tree.getThrows().stream()
                    .map(t -> typeName(t).replaceAll("\\s+", "")).collect(Collectors.toList());
            Access access = ownAccess(tree, tree.getModifiers(), constructor);
            print(kind, name, tree, tree.getModifiers(), access, narrower(access), parameters,
                    names(tree.getTypeParameters()), thrown, isVoid);
            return null;
        }

        @Override
        public Void visitVariable(VariableTree tree, Void unused) {
            Frame frame = frames.peek();
            if (frame == null || isComponentField(frame.kind(), tree)) {
                return null;
            }
            boolean constant = (((JCTree.JCVariableDecl) tree).mods.flags & Flags.ENUM) != 0;
            Access access = constant ? frame.access() : ownAccess(tree, tree.getModifiers(), false);
            print(constant ? "constant" : "field", tree.getName().toString(), tree,
                    tree.getModifiers(), access, narrower(access), List.of(), List.of(),
                    List.of(), false);
            return null;
        }

        @Override
        public Void visitBlock(com.sun.source.tree.BlockTree tree, Void unused) {
            return null; // an initializer
        }

        // javac makes a private field of each record component and puts it among the members.
        private static boolean isComponentField(Tree.Kind owner, Tree member) {
            return owner == Tree.Kind.RECORD && member instanceof VariableTree v
                    && !v.getModifiers().getFlags().contains(Modifier.STATIC);
        }

        private String enclosingName() {
            for (TreePath p = getCurrentPath(); p != null; p = p.getParentPath()) {
                if (p.getLeaf() instanceof ClassTree c) {
                    return c.getSimpleName().toString();
                }
            }
            return "?";
        }

        private Access ownAccess(Tree tree, ModifiersTree modifiers, boolean constructor) {
            Set<Modifier> flags = modifiers.getFlags();
            Frame frame = frames.peek();
            if (flags.contains(Modifier.PUBLIC)) {
                return Access.PUBLIC;
            }
            if (flags.contains(Modifier.PROTECTED)) {
                return Access.PROTECTED;
            }
            if (flags.contains(Modifier.PRIVATE)) {
                return Access.PRIVATE;
            }
            if (frame != null && (frame.kind() == Tree.Kind.INTERFACE
                    || frame.kind() == Tree.Kind.ANNOTATION_TYPE)) {
                return Access.PUBLIC;
            }
            if (constructor && frame != null && frame.kind() == Tree.Kind.ENUM) {
                return Access.PRIVATE;
            }
            return Access.PACKAGE;
        }

        private Access narrower(Access access) {
            Frame frame = frames.peek();
            return frame == null || access.compareTo(frame.level()) > 0 ? access : frame.level();
        }

        // The first annotation or modifier, else the first token.
        private long start(Tree tree, ModifiersTree modifiers) {
            long start = positions.getStartPosition(unit, tree);
            long mods = positions.getStartPosition(unit, modifiers);
            if (mods >= 0 && mods < start) {
                start = mods;
            }
            for (Tree annotation : modifiers.getAnnotations()) {
                long at = positions.getStartPosition(unit, annotation);
                if (at >= 0 && at < start) {
                    start = at;
                }
            }
            return start;
        }

        // A type as a "@throws" tag names it: without its type annotations.
        private static String typeName(Tree type) {
            if (type instanceof AnnotatedTypeTree annotated) {
                return typeName(annotated.getUnderlyingType());
            }
            if (type instanceof MemberSelectTree select) {
                return typeName(select.getExpression()) + "." + select.getIdentifier();
            }
            return type.toString();
        }

        private void print(String kind, String name, Tree tree, ModifiersTree modifiers,
                Access access, Access level, List<String> parameters, List<String> typeParameters,
                List<String> thrown, boolean isVoid) {
            long start = start(tree, modifiers);
            long line = unit.getLineMap().getLineNumber(start);
            String comment = trees.getDocComment(getCurrentPath());
            boolean doc = comment != null;
            out.println(path + "\t" + kind + " " + name + " " + line + " " + frames.size() + " "
                    + lower(access) + " " + lower(level) + " (" + String.join(",", parameters)
                    + ") <" + String.join(",", typeParameters) + "> [" + String.join(",", thrown)
                    + "] " + (isVoid ? 1 : 0) + " " + (doc ? 1 : 0));
        }

        private static String lower(Access access) {
            return access.name().toLowerCase();
        }

        private static List<String> names(List<? extends TypeParameterTree> parameters) {
            return parameters.stream().map(p -> p.getName().toString())
                    .collect(Collectors.toList());
        }

        private static String kindName(Tree.Kind kind) {
            switch (kind) {
            case CLASS: return "class";
            case INTERFACE: return "interface";
            case ENUM: return "enum";
            case RECORD: return "record";
            case ANNOTATION_TYPE: return "annotation";
            default: return "?";
            }
        }
    }
}
