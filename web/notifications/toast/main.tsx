import '../../app/styles.css';
